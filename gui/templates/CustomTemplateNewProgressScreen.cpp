/*
 * Shows a loading page, writes the template and opens the finish screen, all within one call of
 * OnEnter. The two signals are connected directly, so OnEnter runs GenerateFile, which runs
 * GoToNextScreen, before it returns, and no step waits for the event loop. The steps share
 * result_: GenerateFile sets it and GoToNextScreen hands it to the finish screen. Name, folder and
 * entries are fixed at construction, so other choices take a new screen.
 */
#include "CustomTemplateNewProgressScreen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "CustomTemplateFile.h"
#include "CustomTemplateNewFinishScreen.h"
#include "CustomTemplateNewScreen.h"
#include "DiscardFlowScreen.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "shell/KavriController.h"

void CustomTemplateNewProgressScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) {
    screen->setObjectName(QStringLiteral("CustomTemplateNewProgressScreen"));
  }
  screen->resize(400, 300);
  screen->setWindowTitle(QStringLiteral("Form"));
  verticalLayout = new QVBoxLayout(screen);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setContentsMargins(0, 9, 0, 0);
  // This spacer and its twin below share the spare height, which keeps the image and its text in
  // the middle.
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  movie_label = new QLabel(screen);
  movie_label->setObjectName(QStringLiteral("movie_label"));
  movie_label->setMinimumSize(90, 92);
  movie_label->setMaximumHeight(92);
  movie_label->setAlignment(Qt::AlignCenter);
  horizontalLayout->addWidget(movie_label);
  label = new QLabel(screen);
  label->setObjectName(QStringLiteral("label"));
  label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; font-size: 10pt;}"));
  label->setAlignment(Qt::AlignCenter);
  label->setText(
      QCoreApplication::translate("CustomTemplateNewProgressScreen", "CUSTOM_TEMPLATE_GENERATING"));
  horizontalLayout->addWidget(label);
  verticalLayout->addLayout(horizontalLayout);
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

CustomTemplateNewProgressScreen::CustomTemplateNewProgressScreen(
    CustomTemplateNewScreen* new_screen, std::string folder, std::string name,
    std::vector<TemplateEntry> entries, KavriController* controller)
    : KavriScreen(controller),
      ui_(new CustomTemplateNewProgressScreenForm()),
      new_screen_(new_screen),
      finish_screen_(nullptr),
      loading_movie_(
          new QMovie(QStringLiteral(":/kavri/Resources/Images/General/imgAnimatedLoading.gif"),
                     QByteArray(), this)),
      entries_(std::move(entries)),
      folder_(std::move(folder)),
      name_(std::move(name)),
      result_(CustomTemplateFile::RESULT_OK) {
  ui_->Setup(this);
  ui_->movie_label->setMovie(loading_movie_);
  connect(this, &CustomTemplateNewProgressScreen::StartGenerating, this,
          &CustomTemplateNewProgressScreen::GenerateFile, Qt::DirectConnection);
  connect(this, &CustomTemplateNewProgressScreen::FinishedGenerating, this,
          &CustomTemplateNewProgressScreen::GoToNextScreen, Qt::DirectConnection);
}

CustomTemplateNewProgressScreen::~CustomTemplateNewProgressScreen() {
  // The finish screen is discarded at once here, not through the event loop. Deleting ui_ frees
  // just the struct of pointers; its widgets are children of this screen and go with it.
  DeleteFlowScreens(false);
  delete ui_;
}

void CustomTemplateNewProgressScreen::DeleteFlowScreens(bool later) {
  DiscardFlowScreen(controller_, finish_screen_, later);
}

void CustomTemplateNewProgressScreen::OnEnter() {
  controller_->HideActionBar();
  controller_->HideGlobalButtons();
  controller_->SetModuleName(KavriTranslate(TranslationKeys::CUSTOM_TEMPLATE_NEW_TITLE));
  controller_->ShowModuleName();
  emit StartGenerating();
}

// A failed write doesn't stop the flow: whatever code WriteTemplateFile returns is kept in
// result_, and the finish screen opens either way.
void CustomTemplateNewProgressScreen::GenerateFile() {
  loading_movie_->start();
  result_ = WriteTemplateFile(name_, folder_, entries_);
  emit FinishedGenerating();
}

void CustomTemplateNewProgressScreen::GoToNextScreen() {
  // finish_screen_ is about to be overwritten, so a screen left from an earlier entry has to be
  // discarded first. The new one gets new_screen_ as its way back, not this screen: coming back
  // here would enter it and write the file again.
  DeleteFlowScreens();
  finish_screen_ = new CustomTemplateNewFinishScreen(new_screen_, result_, controller_);
  controller_->AddFlowScreen(finish_screen_, true);
  controller_->GoToScreen(finish_screen_);
}

void CustomTemplateNewProgressScreen::OnExit() {
  loading_movie_->stop();
  controller_->ShowGlobalButtons();
  controller_->HideModuleName();
}

bool CustomTemplateNewProgressScreen::isBusy(QString&) { return false; }

// Writing ends inside OnEnter, so there is nothing to wind down before reporting.
void CustomTemplateNewProgressScreen::Stop() { emit Stopped(this); }

void CustomTemplateNewProgressScreen::Unload() { loaded_ = false; }
