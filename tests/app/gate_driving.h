#pragma once

#include "app/checkbox.h"
#include "app/rounded_button.h"
#include "app/startup_gate.h"

#include <QCheckBox>
#include <QTest>

namespace vantelle {

// Answers the gate as a user who waits, ticks the box and presses "Continue".
inline void accept_startup_gate(StartupGate& gate)
{
    gate.finish_loading();
    gate.terms_box()->setChecked(true);
    QTest::mouseClick(gate.continue_button(), Qt::LeftButton, {}, QPoint(10, 10));
}

} // namespace vantelle
