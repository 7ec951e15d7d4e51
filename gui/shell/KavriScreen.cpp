/*
 * Keeps the step name and the chosen option of a screen, gives subclasses empty hooks for
 * entering, leaving and key presses, and answers paint metrics through KavriDpi.
 */
#include "KavriScreen.h"

#include "core/KavriDpi.h"

KavriScreen::KavriScreen(KavriController* controller)
    : QWidget(nullptr), controller_(controller), step_(QLatin1String("")), loaded_(false) {}

KavriScreen::~KavriScreen() = default;

bool KavriScreen::HasStep() const { return !step_.isEmpty(); }

QString KavriScreen::step() const { return step_; }

void KavriScreen::set_step(QString step) { step_ = std::move(step); }

QString KavriScreen::step_selected_option() const { return selected_option_; }

void KavriScreen::set_selected_option(QString option) { selected_option_ = std::move(option); }

bool KavriScreen::IsLoaded() const { return loaded_; }

void KavriScreen::OnEnter() {}

void KavriScreen::OnExit() {}

void KavriScreen::OnKeyPress(QKeyEvent*) {}

// KavriDpi::Metric is handed the widget's own answer along with the metric asked for.
int KavriScreen::metric(PaintDeviceMetric m) const {
  return KavriDpi::Metric(m, QWidget::metric(m));
}
