#pragma once

#include <QElapsedTimer>
#include <QString>

#include <utility>

class QLabel;
class QProgressBar;
class QWidget;

namespace vantelle {

// While a source decodes on this thread: a busy pointer, and the progress bar and file label
// telling how far it got. Everything goes back as it was when the load ends, however it ends.
class LoadingDisplay {
public:
    LoadingDisplay(QWidget& window, QProgressBar& bar, QLabel& label, QString name);
    ~LoadingDisplay();
    LoadingDisplay(const LoadingDisplay&) = delete;
    LoadingDisplay& operator=(const LoadingDisplay&) = delete;

    // A few times a second at most: painting every frame would slow the load down.
    void show(int decoded, int expected);

private:
    void show_label_text();

    QWidget& window_;
    QProgressBar& bar_;
    QLabel& label_;
    QString name_;
    std::pair<int, int> old_range_;
    int old_value_;
    QString old_text_;
    QElapsedTimer since_shown_;
};

} // namespace vantelle
