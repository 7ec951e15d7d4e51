#pragma once

#include <QMap>
#include <QPair>
#include <QVector>

#include "core/KavriGuiExport.h"
#include "mordu_service/SystemComponentView.h"
#include "shell/KavriScreen.h"

class DescriptionPopup;
class GroupableCheckBox;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QVBoxLayout;

// The widgets of the devices screen, by object name.
struct DevicesScreenForm {
  QHBoxLayout* horizontalLayout;
  QStackedWidget* stacked_widget;
  QWidget* devices_page;
  QVBoxLayout* verticalLayout;
  QFrame* devices_frame;
  QVBoxLayout* devices_verticalLayout;
  QWidget* select_all_with_reload;
  QHBoxLayout* horizontalLayout_2;
  QVBoxLayout* select_all_box;
  GroupableCheckBox* select_all;
  QVBoxLayout* refresh_button_box;
  QPushButton* refresh_pushButton;
  QTreeView* device_treeView;
  QWidget* cannot_execute_page;
  QVBoxLayout* verticalLayout_6;
  QFrame* cannot_execute_frame;
  QHBoxLayout* horizontalLayout_3;
  QLabel* message_label;
  void Setup(QWidget* screen);
};

// The step of the custom-tests flow on which the user picks the devices of the last scan:
// a tree of tri-state boxes grouped by each device's "parent" path, an information pop-up
// per device, a rescan, and NEXT, which stores the checked devices in the execution
// context. Plug-ins may derive from it and override the five hooks.
class KAVRI_GUI_EXPORT DevicesScreen : public KavriScreen {
  Q_OBJECT

 public:
  explicit DevicesScreen(KavriController* controller);
  ~DevicesScreen() override;

  QTreeView* tree_view();
  QLabel* message_label();
  QString GetSysComponentParent(mordu_service::SystemComponentView* device);
  void AddDeviceCheckBox(QStandardItem* parent, mordu_service::SystemComponentView* device);
  void GoToLoadingScreen();

  DevicesScreenForm* form() const { return form_; }
  QPushButton* next_button() const { return next_button_; }
  QPushButton* back_button() const { return back_button_; }
  QStandardItemModel* model() const { return model_; }
  DescriptionPopup* popup() const { return popup_; }
  QAbstractButton* shown_info_button() const { return shown_info_button_; }
  // The info button of each device row, in insertion order.
  QList<QAbstractButton*> info_buttons() const;
  // Each device's check box with its device, in insertion order.
  QVector<QPair<QAbstractButton*, mordu_service::SystemComponentView*>> device_boxes() const {
    return device_boxes_;
  }
  GroupableCheckBox* item_box(QStandardItem* item) const {
    return item_boxes_.value(item, nullptr);
  }

 public slots:
  void OnEnter() override;
  void OnExit() override;
  void OnKeyPress(QKeyEvent* e) override;
  bool isBusy(QString& message) override;
  void Stop() override;
  void Unload() override;

 protected:
  virtual void ClearDevicesList();
  virtual void PostDeviceInsertion(QStandardItem* item, mordu_service::SystemComponentView* device);
  virtual bool FilterDevice(mordu_service::SystemComponentView* device);
  virtual void PostDeviceLoading();
  virtual void SetSelectedDevicesToContext();

 protected slots:
  void SelectAllChange(int state);
  void OnScanSucceeded();
  void OnScanFailed();
  void OnDeviceSelectionChanged();
  void DisplayDeviceInfo(QAbstractButton* btn);
  void HideDeviceInfo();
  void RefreshDevicesList();
  void SetSelectedDevices();
  void FillDevicesList();
  void AddDeviceEntry(mordu_service::SystemComponentView* entry);
  void OnBackClicked();

 private:
  GroupableCheckBox* ParentBox(QStandardItem* parent);

  QButtonGroup* info_buttons_;
  QWidget* first_row_widget_;
  QPushButton* next_button_;
  QPushButton* back_button_;
  QVector<QPair<QAbstractButton*, mordu_service::SystemComponentView*>> device_boxes_;
  QMap<QStandardItem*, GroupableCheckBox*> item_boxes_;
  QMap<QAbstractButton*, mordu_service::SystemComponentView*> info_devices_;
  QAbstractButton* shown_info_button_;
  DescriptionPopup* popup_;
  QStandardItemModel* model_;
  DevicesScreenForm* form_;
};
