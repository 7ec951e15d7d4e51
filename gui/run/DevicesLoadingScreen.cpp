/*
 * Runs a device scan for the selected module while an animation plays, and reports by signal how
 * it ended. OnEnter hooks OnScanFinish to the scanner and asks for a scan; OnScanFinish returns to
 * the waiting screen first and only then emits ScanSucceeded or ScanFailed. The module, the
 * scanner and the scan result are reached through the shared execution context. A cancel ends the
 * listening but not the scan, which is why isBusy and Stop ask the scanner and not the screen's
 * own state.
 */
#include "DevicesLoadingScreen.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DevicesScanController.h"
#include "core/KavriConstants.h"
#include "core/KavriContext.h"
#include "core/KavriTranslator.h"
#include "core/TranslationKeys.h"
#include "mordu_service/InputRequest.h"
#include "shell/KavriController.h"
#include "shell/KavriDialog.h"
#include "shell/KavriLook.h"

using mordu_service::ModuleInterfaceView;

void DevicesLoadingScreenForm::Setup(QWidget* screen) {
  if (screen->objectName().isEmpty()) screen->setObjectName(QStringLiteral("DevicesLoadingScreen"));
  screen->resize(671, 438);
  screen->setWindowTitle(QString());
  // These selectors match on accessibleName, so the names given to verticalFrame and loading_label
  // below must stay the same as in the rules.
  screen->setStyleSheet(QStringLiteral(
      "*[accessibleName=\"loading_label\"]{\n\tfont-weight: bold; font-size: 12pt;\n}\n\n"
      "*[accessibleName=\"loading_box\"]{\n\tbackground-color: rgb(255, 255, 255);\n}"));
  horizontalLayout = new QHBoxLayout(screen);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout = new QGridLayout();
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  verticalFrame = new QFrame(screen);
  verticalFrame->setObjectName(QStringLiteral("verticalFrame"));
  verticalFrame->setMinimumSize(250, 250);
  verticalFrame->setAccessibleName(QStringLiteral("loading_box"));
  verticalFrame->setAutoFillBackground(false);
  verticalFrame->setFrameShape(QFrame::NoFrame);
  verticalLayout = new QVBoxLayout(verticalFrame);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  movie_label = new QLabel(verticalFrame);
  movie_label->setObjectName(QStringLiteral("movie_label"));
  movie_label->setMinimumSize(90, 92);
  movie_label->setMaximumSize(16777215, 92);
  movie_label->setAlignment(Qt::AlignCenter);
  verticalLayout->addWidget(movie_label);
  loading_label = new QLabel(verticalFrame);
  loading_label->setObjectName(QStringLiteral("loading_label"));
  loading_label->setAccessibleName(QStringLiteral("loading_label"));
  // A widget's own sheet wins over its ancestor's, so the text shows at 10pt and not at the 12pt
  // set on the screen.
  loading_label->setStyleSheet(QStringLiteral(".QLabel { font-weight: bold; font-size: 10pt;}"));
  loading_label->setAlignment(Qt::AlignCenter);
  loading_label->setText(QCoreApplication::translate("DevicesLoadingScreen", "LOADING"));
  verticalLayout->addWidget(loading_label);
  verticalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  gridLayout->addWidget(verticalFrame, 0, 0);
  horizontalLayout->addLayout(gridLayout);
}

DevicesLoadingScreen::DevicesLoadingScreen(KavriController* controller)
    : KavriScreen(controller),
      stop_requested_(false),
      cancel_button_(
          KavriLook::ActionButton(TranslationKeys::CANCEL, std::string(), KavriLook::ACTION_PLAIN)),
      movie_(new QMovie(LOADING_ANIMATION_IMAGE, QByteArray())),
      form_(new DevicesLoadingScreenForm()) {
  form_->Setup(this);
  // QLabel::setMovie does not take ownership; the parent makes the label delete the movie. Both
  // lines need Setup to have run, since movie_label has no value before it.
  movie_->setParent(form_->movie_label);
  form_->movie_label->setMovie(movie_);
  cancel_button_->setEnabled(false);
  connect(cancel_button_, &QPushButton::clicked, this, &DevicesLoadingScreen::OnScanCanceled);
}

DevicesLoadingScreen::~DevicesLoadingScreen() {
  delete cancel_button_;
  // Frees only the struct; the widgets it points to are children of the screen and go with it.
  delete form_;
}

ModuleInterfaceView* DevicesLoadingScreen::selected_module() const {
  return controller_->execution_context()->selected_module_;
}

void DevicesLoadingScreen::OnEnter() {
  controller_->ShowBreadcrumb();
  controller_->AddActionWidget(cancel_button_);
  controller_->HideHomeButton();
  controller_->HideGlobalButtons();
  cancel_button_->setEnabled(true);
  cancel_button_->hide();
  movie_->start();
  DevicesScanController* scanner = controller_->execution_context()->scan_controller_;
  // Connected before RequestScan, so that even a scan that ends at once is heard. Stop makes the
  // same connection, and the unique flag keeps OnScanFinish from running twice for one scan.
  connect(scanner, &DevicesScanController::ScanFinished, this, &DevicesLoadingScreen::OnScanFinish,
          Qt::UniqueConnection);
  // A scan of this module that is already going, such as one left behind by a cancel, is joined
  // and not requested again.
  ModuleInterfaceView* module = selected_module();
  // Nothing to scan without a module: the visit waits for a cancel.
  if (module != nullptr && !scanner->IsScanning(module)) scanner->RequestScan(module);
}

void DevicesLoadingScreen::OnExit() {
  controller_->HideBreadcrumb();
  controller_->ShowHomeButton();
  controller_->ShowGlobalButtons();
  controller_->RemoveAndHideActionWidget(cancel_button_);
  cancel_button_->setEnabled(false);
  movie_->stop();
  DisconnectScanController();
}

void DevicesLoadingScreen::OnScanFinish(ModuleInterfaceView* module) {
  ModuleInterfaceView* selected = selected_module();
  // The scanner's signal names the module it finished; the end of another module's scan must not
  // end this visit.
  if (module == nullptr || module != selected) return;
  if (stop_requested_) {
    emit Stopped(this);
    return;
  }
  controller_->GoToBackgroundFlowScreen();
  if (selected->scan_result() != nullptr) {
    emit ScanSucceeded();
  } else {
    mordu_service::InputRequest request(TranslationKeys::ERROR,
                                        TranslationKeys::DEVICES_LOADING_FAILED,
                                        mordu_service::REQUEST_ERROR, mordu_service::BUTTONS_OK);
    // exec() blocks until the user closes the message, so ScanFailed goes out only after that. The
    // dialog is given the request's address, so the request is declared first and outlives it.
    KavriDialog dialog(&request, this);
    dialog.exec();
    emit ScanFailed();
  }
  DropResultReceivers();
  DisconnectScanController();
}

void DevicesLoadingScreen::OnScanCanceled() {
  controller_->GoToBackgroundFlowScreen();
  // The scan itself goes on. Without this its end would still reach OnScanFinish and navigate a
  // second time.
  DisconnectScanController();
  emit ScanCanceled();
  DropResultReceivers();
}

void DevicesLoadingScreen::DropResultReceivers() {
  // Only the two result signals are cleared; connections to ScanCanceled stay.
  disconnect(this, &DevicesLoadingScreen::ScanSucceeded, nullptr, nullptr);
  disconnect(this, &DevicesLoadingScreen::ScanFailed, nullptr, nullptr);
}

void DevicesLoadingScreen::DisconnectScanController() {
  disconnect(controller_->execution_context()->scan_controller_, nullptr, this, nullptr);
}

bool DevicesLoadingScreen::isBusy(QString&) {
  ModuleInterfaceView* module = selected_module();
  return module != nullptr &&
         controller_->execution_context()->scan_controller_->IsScanning(module);
}

void DevicesLoadingScreen::Stop() {
  // Set before anything else, so that a scan ending from now on makes OnScanFinish emit Stopped
  // without navigating or reporting a result.
  stop_requested_ = true;
  QString unused;
  if (!isBusy(unused)) {
    emit Stopped(this);
    return;
  }
  // A scan left running by a cancel is no longer listened to; its end must still come
  // back here, or the program would wait for this screen for ever.
  connect(controller_->execution_context()->scan_controller_, &DevicesScanController::ScanFinished,
          this, &DevicesLoadingScreen::OnScanFinish, Qt::UniqueConnection);
}

void DevicesLoadingScreen::Unload() {}
