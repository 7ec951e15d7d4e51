#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/KavriGuiExport.h"

class BreadcrumbStepWidget;
class QHBoxLayout;

// The step bar of a flow: boxes joined by arrows. Steps before the current one are done and
// show the option chosen under their name; later steps are greyed. Only the screen
// controller drives it.
class KAVRI_GUI_EXPORT BreadcrumbWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BreadcrumbWidget(QWidget* parent);
  ~BreadcrumbWidget() override;

  void AddStep(QString name);
  void Reset();
  void SetCurrentStepSubtext(QString text);
  void RemoveStep(int index);
  void Clear();
  int StepCount() const;
  void UpdateSteps();
  void UpdateStep(int index);

  int current() const { return current_; }
  int previous() const { return previous_; }
  BreadcrumbStepWidget* step(int index) const;
  BreadcrumbStepWidget* current_step() const;
  QWidget* arrow(int index) const;
  QList<QFont> fonts() const { return fonts_; }

  static const QString ARROW_BEFORE_CURRENT_STYLE;
  static const QString ARROW_AFTER_CURRENT_STYLE;
  static const QString ARROW_OTHER_STYLE;

  // Texts are never drawn smaller than this; below it they are elided.
  static constexpr qreal kSmallestPointSize = 8.0;

 public slots:
  void NextStep();
  void PreviousStep();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateArrows();
  // Fits every step's texts from the designed fonts to the width each step gets now.
  void RecomputeFonts();
  void ApplyFonts();

  QList<BreadcrumbStepWidget*> steps_;
  QList<QWidget*> arrows_;
  QList<QFont> fonts_;
  QList<QFont> design_fonts_;
  int current_;
  int previous_;
  QHBoxLayout* steps_layout_;
};
