#include "ui/plan_form.h"

#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <cmath>
#include <exception>
#include <initializer_list>
#include <typeinfo>

#include "launch/task_loader.h"
#include "ui/data_text.h"
#include "ui/desktop.h"
#include "ui/emblem.h"
#include "ui/form_layout.h"
#include "ui/link_label.h"
#include "ui/monitor_placement.h"
#include "ui/paint_box.h"
#include "ui/run_glyph.h"
#include "ui/up_down.h"

namespace millplan {
namespace {

const QColor kCream(255, 251, 240);

// The designed places fit the classic faces' metrics. Where those faces are
// missing, a condensed substitute a size smaller keeps the texts within them.
QFont DesignFont(const char* family, int32_t points) {
  QFont font;
  font.setFamilies({family, "Microsoft Sans Serif", "DejaVu Sans Condensed"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(points);
  const QString resolved = QFontInfo(font).family();
  if (resolved != family && resolved != "Microsoft Sans Serif") {
    font.setPixelSize(static_cast<int>(std::lround(points * 1.25)));
  }
  return font;
}

// Names the control and puts it in its place; a place without a width sizes
// the control to its text.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, const ControlPlace& place) {
  widget->setObjectName(name);
  if (place.width == 0) {
    widget->move(place.left, place.top);
    widget->adjustSize();
  } else {
    widget->setGeometry(place.left, place.top, place.width, place.height);
  }
  return widget;
}

// Labels and data-aware texts share the classic dialog font.
template <typename Label>
Label* MakeLabel(QWidget* parent, const char* name, const ControlPlace& place,
                 const QString& text = QString()) {
  auto* label = new Label(parent);
  label->setFont(DesignFont(kLabelFontFamily, kLabelFontPoints));
  label->setText(text);
  return Place(label, name, place);
}

UpDown* MakeSpin(QWidget* parent, const char* name, const ControlPlace& place,
                 const SpinRange& range) {
  return Place(new UpDown(range.min, range.max, range.increment, range.position, parent), name,
               place);
}

// A disabled panel leaves the look of its texts alone, as on the classic
// desktop: only controls disabled themselves turn grey.
void KeepTextsWhenDisabled(QWidget* panel) {
  for (QLabel* label : panel->findChildren<QLabel*>()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(palette);
  }
}

void Assign(SettingsRow& row, SettingsField field, int32_t value) {
  switch (field) {
    case SettingsField::kDStart:
      row.d_start = value;
      break;
    case SettingsField::kDFin:
      row.d_fin = value;
      break;
    case SettingsField::kDepth:
      row.depth = value;
      break;
    case SettingsField::kWCutt:
      row.w_cutt = value;
      break;
    case SettingsField::kLafet:
      row.lafet = value != 0;
      break;
    case SettingsField::kBoardCenter:
      row.board_center = value != 0;
      break;
  }
}

}  // namespace

PlanForm::PlanForm(const ProgramVariant& variant, TaskContext& context, Desktop& desktop)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      variant_(variant),
      layout_(LayoutFor(variant.method)),
      context_(context),
      desktop_(desktop) {
  setObjectName("PlanForm");
  setFont(DesignFont(layout_.font_family, layout_.font_points));
  setWindowIcon(EmblemIcon());
  BuildControls(layout_);
  PlaceInitially(layout_);
  TakeSettings();
}

PlanForm::~PlanForm() = default;

void PlanForm::BuildControls(const FormLayout& layout) {
  BuildPanel1(layout);
  BuildPanel2(layout);

  flag_ = Place(new QCheckBox(layout.flag_caption, this), layout.flag_name, layout.flag);
  if (variant_.method == Method::kBand) {
    connect(flag_, &QCheckBox::clicked, this, [this] { Guarded(&PlanForm::lafetClick); });
  } else {
    connect(flag_, &QCheckBox::clicked, this, [this] { Guarded(&PlanForm::board_centerClick); });
  }

  MakeLabel<QLabel>(this, "Label3", layout.label3, "Start diameter (mm)");
  diam_start_ = MakeLabel<DataText>(this, "diam_start", layout.diam_start);
  d1_ = MakeSpin(this, "d1", layout.d1, layout.diameter_range);
  MakeLabel<QLabel>(this, "Label4", layout.label4, "Finish diameter (mm)");
  diam_fin_ = MakeLabel<DataText>(this, "diam_fin", layout.diam_fin);
  d2_ = MakeSpin(this, "d2", layout.d2, layout.diameter_range);
  MakeLabel<QLabel>(this, "Label7", layout.label7, "cutting thickness (mm)");
  w_cutt_ = MakeLabel<DataText>(this, "w_cutt", layout.w_cutt);
  slot_ = MakeSpin(this, "slot", layout.slot, layout.kerf_range);
  connect(d1_, &UpDown::Clicked, this, [this] { Guarded(&PlanForm::d1Click); });
  connect(d2_, &UpDown::Clicked, this, [this] { Guarded(&PlanForm::d2Click); });
  connect(slot_, &UpDown::Clicked, this, [this] { Guarded(&PlanForm::slotClick); });

  button1_ = Place(new QPushButton(RunGlyph(), "Run", this), "Button1", layout.button1);
  connect(button1_, &QPushButton::clicked, this, [this] { Guarded(&PlanForm::Button1Click); });

  label6_ = MakeLabel<QLabel>(this, "label6", layout.label6, "Finished diameters are shown in red");
  label6_->hide();
}

void PlanForm::BuildPanel1(const FormLayout& layout) {
  panel1_ = new QFrame(this);
  panel1_->setObjectName("Panel1");
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // lowered bevel
  panel1_->setAutoFillBackground(true);
  QPalette cream = panel1_->palette();
  cream.setColor(QPalette::Window, kCream);
  panel1_->setPalette(cream);
  panel1_->setGeometry(0, 0, layout.client_width, layout.panel1_height);

  ll1_ = MakeLabel<QLabel>(panel1_, "ll1", layout.ll1);
  if (layout.has_label2) MakeLabel<QLabel>(panel1_, "Label2", layout.label2, "64 bit architecture");
  ll2_ = MakeLabel<QLabel>(panel1_, "ll2", layout.ll2);
  ll6_ = MakeLabel<LinkLabel>(panel1_, "ll6", layout.ll6);
  QPalette blue = ll6_->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  ll6_->setPalette(blue);
  ll6_->on_click = [this] { Guarded(&PlanForm::ll6Click); };
  ll3_ = MakeLabel<QLabel>(panel1_, "ll3", layout.ll3);

  paint_box1_ = Place(new PaintBox(panel1_), "PaintBox1", layout.paint_box1);
  paint_box1_->on_paint = [this](QPainter& painter) { PaintBox1Paint(painter); };
  KeepTextsWhenDisabled(panel1_);
}

void PlanForm::BuildPanel2(const FormLayout& layout) {
  panel2_ = Place(new QFrame(this), "Panel2", layout.panel2);
  panel2_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // single border, no bevel
  MakeLabel<QLabel>(panel2_, "Label1", layout.label1, layout.label1_caption);
  dep_ = MakeLabel<DataText>(panel2_, "dep", layout.dep);
  d3_ = MakeSpin(panel2_, "d3", layout.d3, layout.d3_range);
  connect(d3_, &UpDown::Clicked, this, [this] { Guarded(&PlanForm::d3Click); });
  KeepTextsWhenDisabled(panel2_);
}

void PlanForm::PlaceInitially(const FormLayout& layout) {
  if (layout.sizable) {
    resize(layout.client_width, layout.client_height);
    move(0, 0);
    return;
  }
  setFixedSize(layout.client_width, layout.client_height);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

void PlanForm::TakeSettings() {
  if (context_.database) {
    settings_ = context_.database->ReadSettings(variant_.method == Method::kBand,
                                                variant_.method == Method::kRadial);
  }
  // Without a settings row there is nothing to edit and nothing to run with.
  if (!settings_) DisableSettingsEditing();
}

void PlanForm::DisableSettingsEditing() {
  const std::initializer_list<QWidget*> editing{d1_, d2_, d3_, slot_, flag_, button1_};
  for (QWidget* control : editing) control->setEnabled(false);
  button1_->setToolTip("No settings row in parameters1");
}

void PlanForm::FormActivate() {
  if (const std::optional<QPoint> place =
          CentreOnMonitor(MonitorRects(), context_.task.monitor_index, frameGeometry().size())) {
    move(*place);
  }
  setWindowTitle(QString::fromUtf8(variant_.caption_prefix) +
                 QString::number(context_.task.nn_task));
  ShowAboutTexts();
  // During a run the mirror already holds these values and the workers read
  // it, so a later activation leaves it alone.
  if (settings_ && !settings_locked_) {
    d1_->SetPosition(settings_->d_start);
    d2_->SetPosition(settings_->d_fin);
    d3_->SetPosition(settings_->depth);
    slot_->SetPosition(settings_->w_cutt);
    flag_->setChecked(variant_.method == Method::kBand ? settings_->lafet
                                                       : settings_->board_center);
    MirrorSettings(variant_, *settings_, context_);
  }
  ShowSettings();
}

void PlanForm::ShowAboutTexts() {
  const std::pair<QLabel*, const std::string*> texts[] = {{ll1_, &context_.version_line},
                                                          {ll2_, &context_.authorship_line},
                                                          {ll3_, &context_.usage_note},
                                                          {ll6_, &context_.web_address}};
  for (const auto& [label, text] : texts) {
    label->setText(QString::fromStdString(*text));
    label->adjustSize();
  }
}

void PlanForm::ShowSettings() {
  const auto field = [this](int32_t SettingsRow::*member) -> std::optional<int32_t> {
    if (!settings_) return std::nullopt;
    return (*settings_).*member;
  };
  diam_start_->ShowValue(field(&SettingsRow::d_start));
  diam_fin_->ShowValue(field(&SettingsRow::d_fin));
  dep_->ShowValue(field(&SettingsRow::depth));
  w_cutt_->ShowValue(field(&SettingsRow::w_cutt));
}

bool PlanForm::StoreSetting(SettingsField field, int32_t value) {
  if (!settings_) return false;
  context_.database->UpdateSetting(settings_->rowid, field, value);
  Assign(*settings_, field, value);
  ShowSettings();
  return true;
}

void PlanForm::d1Click() {
  if (StoreSetting(SettingsField::kDStart, d1_->position())) context_.d_start = settings_->d_start;
}

void PlanForm::d2Click() {
  if (StoreSetting(SettingsField::kDFin, d2_->position())) context_.d_fin = settings_->d_fin;
}

void PlanForm::d3Click() {
  if (StoreSetting(SettingsField::kDepth, d3_->position())) {
    context_.depth = ContextDepth(variant_.method, settings_->depth);
  }
}

void PlanForm::slotClick() {
  if (StoreSetting(SettingsField::kWCutt, slot_->position())) {
    context_.w_cutt = static_cast<double>(settings_->w_cutt);
  }
}

void PlanForm::lafetClick() {
  if (StoreSetting(SettingsField::kLafet, flag_->isChecked() ? 1 : 0)) {
    context_.lafet = flag_->isChecked();
  }
}

void PlanForm::board_centerClick() {
  if (StoreSetting(SettingsField::kBoardCenter, flag_->isChecked() ? 1 : 0)) {
    context_.board_center = flag_->isChecked();
  }
}

void PlanForm::ll6Click() { desktop_.OpenAddress(ll6_->text().toStdString()); }

void PlanForm::PaintBox1Paint(QPainter& painter) { PaintEmblem(painter); }

void PlanForm::Button1Click() {
  if (run_handler_) run_handler_();
}

void PlanForm::SetRunHandler(std::function<void()> handler) { run_handler_ = std::move(handler); }

void PlanForm::DisableSettingsControls() {
  settings_locked_ = true;
  for (QObject* child : children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (control != nullptr && typeid(*control) != typeid(QLabel)) control->setEnabled(false);
  }
}

int32_t PlanForm::AddProgressLabel(int32_t left, int32_t top, const QString& caption) {
  auto* label = new QLabel(caption, this);
  label->move(left, top);
  label->adjustSize();
  label->show();
  progress_labels_.push_back(label);
  return static_cast<int32_t>(progress_labels_.size()) - 1;
}

void PlanForm::ColourProgressLabel(int32_t index, const QColor& colour) {
  QLabel& label = progress_label(index);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

void PlanForm::GrowHeight(int32_t pixels) {
  if (layout_.sizable) {
    resize(width(), height() + pixels);
  } else {
    setFixedHeight(height() + pixels);
  }
}

void PlanForm::ShowError(const std::string& message) {
  desktop_.ShowBox({variant_.program_name, message, BoxIcon::kError}, this);
}

void PlanForm::Guarded(void (PlanForm::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("unknown error");
  }
}

void PlanForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    Guarded(&PlanForm::FormActivate);
  }
}

void PlanForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A desktop that does not focus new windows never activates this one until
  // it is clicked: the texts and values are filled when it is shown as well.
  if (!event->spontaneous()) Guarded(&PlanForm::FormActivate);
}

void PlanForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  panel1_->setGeometry(0, 0, width(), layout_.panel1_height);  // aligned to the top
}

}  // namespace millplan
