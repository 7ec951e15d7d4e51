#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include "core/KavriGuiExport.h"
#include "shell/KavriScreen.h"

// A flow screen that offers alternative continuations. Each flow is a named list of
// screens; installing one puts its screens into the controller's flow behind this screen,
// in place of the screens of the flow installed before. A nested fork screen installs its
// own default flow right behind itself, so the controller's list always reads: the fork
// screen, its chosen flow, each nested fork screen followed by its own chosen flow.
class KAVRI_GUI_EXPORT ForkScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit ForkScreen(KavriController* controller);
  ~ForkScreen() override;

  int current_flow();
  int flow_count() const { return flows_.size(); }
  QString flow_name(int index) const;
  QList<KavriScreen*> flow_screens(int index) const;

 public slots:
  void Unload() override;
  virtual void InstallDefaultFlow();

 signals:
  void IsPossibleFlow(bool possible);
  void UpdatedCurrentFlow(int index);

 protected slots:
  bool InstallFlow(int index);

 protected:
  int CreateNewFlow(QString name);
  void AddNewFlow(QPair<QString, QList<KavriScreen*>> flow);
  bool AddNewScreenToFlow(int index, KavriScreen* screen);
  void UninstallCurrentScreenFlow();
  void InstallScreenDefaultFlow(KavriScreen* screen);
  // Deletes the screens of screens_; called by the subclasses' destructors.
  void DeleteFlowScreens();

  QList<KavriScreen*> screens_;
  int current_flow_;
  QVector<QPair<QString, QList<KavriScreen*>>> flows_;
};
