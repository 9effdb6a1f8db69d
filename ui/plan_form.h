// TPlanForm: the one window of both programs. It shows the task and the
// about texts, lets the operator edit the run settings (each edit is stored at
// once in the `parameters1` row and mirrored into the TaskContext), draws the
// emblem and carries the Run button. The Run command itself is attached from
// outside with SetRunHandler; the scheduler uses the public operations below.
//
// Main thread only. The window stays on top and has only a close button;
// closing it ends the program's event loop.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/cutting_database.h"
#include "launch/program_variant.h"
#include "launch/task_context.h"

class QCheckBox;
class QColor;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;

namespace millplan {

class DataText;
class Desktop;
class LinkLabel;
class PaintBox;
class UpDown;
struct FormLayout;

class PlanForm : public QWidget {
  Q_OBJECT

 public:
  // Reads the first `parameters1` row; its errors are thrown. The variant,
  // the context (with its database) and the desktop must outlive the window.
  PlanForm(const ProgramVariant& variant, TaskContext& context, Desktop& desktop);
  ~PlanForm() override;

  // Event handlers, named after their control and event. Called directly
  // they throw the database's errors; through the controls an error is shown
  // in a box and the context keeps its previous value.
  void FormActivate();
  void d1Click();
  void d2Click();
  void d3Click();
  void slotClick();
  void lafetClick();         // Bandplan's check box
  void board_centerClick();  // Spokeplan's check box
  void ll6Click();
  void PaintBox1Paint(QPainter& painter);
  void Button1Click();

  // --- For the run scheduler ---

  // What Button1Click runs: the Run command.
  void SetRunHandler(std::function<void()> handler);

  const ProgramVariant& variant() const { return variant_; }
  TaskContext& context() { return context_; }
  Desktop& desktop() { return desktop_; }
  // False when `parameters1` holds no row: the settings controls and Run are then disabled.
  bool has_settings() const { return settings_.has_value(); }

  UpDown& d1() { return *d1_; }
  UpDown& d2() { return *d2_; }
  UpDown& d3() { return *d3_; }
  // "Finished diameters are shown in red": hidden until a run shows it; the
  // progress labels are laid out below it.
  QLabel& label6() { return *label6_; }

  // Disables every control whose parent is the window and whose class is not
  // exactly a plain label: the data-aware texts, the spin buttons, the check
  // box, Button1, Panel1 and Panel2 with everything inside them. Nothing
  // enables them again; activations stop touching the settings mirror.
  void DisableSettingsControls();

  // A progress label owned by the window, sized to its caption, with its top
  // left corner at (left, top). Returns its index for the calls below.
  int32_t AddProgressLabel(int32_t left, int32_t top, const QString& caption);
  QLabel& progress_label(int32_t index) { return *progress_labels_.at(index); }
  void ColourProgressLabel(int32_t index, const QColor& colour);
  // Makes the window taller by the given number of pixels.
  void GrowHeight(int32_t pixels);

  // The standard display of an error on the main thread: a box owned by the
  // window with the program's name as caption and the error's message.
  void ShowError(const std::string& message);

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls(const FormLayout& layout);
  void BuildPanel1(const FormLayout& layout);
  void BuildPanel2(const FormLayout& layout);
  void PlaceInitially(const FormLayout& layout);
  void DisableSettingsEditing();
  void ShowAboutTexts();
  void ShowSettings();
  void TakeSettings();
  // Stores one field of the settings row and shows it; false without a row.
  bool StoreSetting(SettingsField field, int32_t value);
  // Runs a handler and shows its error instead of letting it leave the event.
  void Guarded(void (PlanForm::*handler)());

  const ProgramVariant& variant_;
  const FormLayout& layout_;
  TaskContext& context_;
  Desktop& desktop_;
  std::optional<SettingsRow> settings_;  // the row the data-aware texts show
  bool settings_locked_ = false;         // a run has disabled the controls
  std::function<void()> run_handler_;
  std::vector<QLabel*> progress_labels_;  // owned by the window

  // Controls, owned by the window through Qt's parent links.
  QFrame* panel1_ = nullptr;
  QLabel* ll1_ = nullptr;
  QLabel* ll2_ = nullptr;
  LinkLabel* ll6_ = nullptr;
  QLabel* ll3_ = nullptr;
  PaintBox* paint_box1_ = nullptr;
  QFrame* panel2_ = nullptr;
  DataText* dep_ = nullptr;
  UpDown* d3_ = nullptr;
  QCheckBox* flag_ = nullptr;  // `lafet` or `board_center`
  DataText* diam_start_ = nullptr;
  UpDown* d1_ = nullptr;
  DataText* diam_fin_ = nullptr;
  UpDown* d2_ = nullptr;
  DataText* w_cutt_ = nullptr;
  UpDown* slot_ = nullptr;
  QPushButton* button1_ = nullptr;
  QLabel* label6_ = nullptr;
};

}  // namespace millplan
