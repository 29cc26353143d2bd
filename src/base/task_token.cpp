#include "base/task_token.h"

namespace vantelle {

TaskToken::TaskToken(StepListener on_step, const std::atomic<bool>* also_stop)
    : on_step_(std::move(on_step)), also_stop_(also_stop)
{
}

const TaskToken& TaskToken::unattended()
{
    // Never cancelled and without a listener, so sharing it between threads is harmless.
    static const TaskToken token;
    return token;
}

void TaskToken::stop_if_requested() const
{
    if (stop_requested())
        throw Cancelled();
}

} // namespace vantelle
