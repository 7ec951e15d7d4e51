/*
 * Keeps a table of named flows and puts one of them at a time into the controller's flow. A
 * subclass fills flows_ first; InstallFlow then takes the old flow's screens out, adds the new
 * ones and reports the outcome by signal. current_flow_ is the index of the installed flow or -1,
 * so that flow has to be uninstalled before flows_ is cleared, or its screens can no longer be
 * found for removal.
 */
#include "ForkScreen.h"

#include "shell/KavriController.h"

ForkScreen::ForkScreen(KavriController* controller) : KavriScreen(controller), current_flow_(-1) {}

ForkScreen::~ForkScreen() = default;

int ForkScreen::current_flow() { return current_flow_; }

QString ForkScreen::flow_name(int index) const {
  return index >= 0 && index < flows_.size() ? flows_.at(index).first : QString();
}

QList<KavriScreen*> ForkScreen::flow_screens(int index) const {
  return index >= 0 && index < flows_.size() ? flows_.at(index).second : QList<KavriScreen*>();
}

// The flows themselves stay in flows_; only the installed one is taken out of the controller.
void ForkScreen::Unload() {
  loaded_ = false;
  UninstallCurrentScreenFlow();
}

int ForkScreen::CreateNewFlow(QString name) {
  flows_.append(qMakePair(name, QList<KavriScreen*>()));
  return flows_.size() - 1;
}

void ForkScreen::AddNewFlow(QPair<QString, QList<KavriScreen*>> flow) { flows_.append(flow); }

bool ForkScreen::AddNewScreenToFlow(int index, KavriScreen* screen) {
  if (index < 0 || index >= flows_.size()) return false;
  flows_[index].second.append(screen);
  return true;
}

// Choosing the installed flow again changes nothing but still reports true. An index outside the
// table reports false and leaves the installed flow alone: with two flows, 1 succeeds and 2 fails.
bool ForkScreen::InstallFlow(int index) {
  bool result = false;
  if (index >= 0 && index < flows_.size()) {
    if (index != current_flow_) {
      UninstallCurrentScreenFlow();
      set_selected_option(flows_.at(index).first);
      // A copy: a nested screen's installation must not touch the list walked here.
      const QList<KavriScreen*> screens = flows_.at(index).second;
      for (KavriScreen* screen : screens) {
        controller_->AddFlowScreen(screen, true);
        InstallScreenDefaultFlow(screen);
      }
      current_flow_ = index;
      emit UpdatedCurrentFlow(index);
    }
    result = true;
  }
  emit IsPossibleFlow(result);
  return result;
}

void ForkScreen::UninstallCurrentScreenFlow() {
  if (current_flow_ < 0 || current_flow_ >= flows_.size()) {
    current_flow_ = -1;
    return;
  }
  const QList<KavriScreen*> screens = flows_.at(current_flow_).second;
  for (KavriScreen* screen : screens) controller_->RemoveFlowScreen(screen);
  current_flow_ = -1;
}

void ForkScreen::InstallDefaultFlow() {
  if (flows_.isEmpty()) return;
  InstallFlow(0);
  const QList<KavriScreen*> screens = flows_.at(0).second;
  // InstallFlow(0) changes nothing when flow 0 is already installed; in that case this loop is
  // what takes nested fork screens back to their defaults.
  for (KavriScreen* screen : screens) InstallScreenDefaultFlow(screen);
}

void ForkScreen::InstallScreenDefaultFlow(KavriScreen* screen) {
  ForkScreen* fork = qobject_cast<ForkScreen*>(screen);
  if (fork != nullptr) fork->InstallDefaultFlow();
}

void ForkScreen::DeleteFlowScreens() {
  while (!screens_.isEmpty()) delete screens_.takeFirst();
}
