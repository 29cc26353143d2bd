#pragma once

#include <QString>

#include <utility>

class QLabel;
class QProgressBar;

namespace vantelle {

// While a source decodes: the progress bar and a label telling how far it got. The bar and
// the label go back as they were when the load ends, however it ends.
class LoadingDisplay {
public:
    LoadingDisplay(QProgressBar& bar, QLabel& label, QString name);
    ~LoadingDisplay();
    LoadingDisplay(const LoadingDisplay&) = delete;
    LoadingDisplay& operator=(const LoadingDisplay&) = delete;

    void show(int decoded, int expected);
    // "Loading «name»: frame 3 of about 12", without the estimate when none is known, and just
    // "Loading «name»" before the first frame.
    QString text(int decoded, int expected) const;

private:
    QProgressBar& bar_;
    QLabel& label_;
    QString name_;
    std::pair<int, int> old_range_;
    int old_value_;
    QString old_text_;
};

} // namespace vantelle
