#pragma once

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace vantelle {

// Qt offers a key event the focused widget leaves unhandled to each parent in turn, and the
// window system's own window sees it before any widget; this tells the first widget a key
// reaches from the parents it is passed up to afterwards.
class KeyFirstReceiver {
public:
    // Whether `receiver` is the first widget to see `key`.
    bool first(const QKeyEvent& key, QWidget* receiver)
    {
        // Tests reuse one event object, so the timestamp and the parent chain tell apart a new
        // key from the same one travelling up.
        const bool passed_up = &key == last_event_ && key.timestamp() == last_timestamp_ &&
                               last_receiver_ && receiver != last_receiver_ &&
                               receiver->isAncestorOf(last_receiver_);
        last_event_ = &key;
        last_receiver_ = receiver;
        last_timestamp_ = key.timestamp();
        return !passed_up;
    }

private:
    const QKeyEvent* last_event_ = nullptr;
    QPointer<QWidget> last_receiver_;
    quint64 last_timestamp_ = 0;
};

} // namespace vantelle
