#include "ui/window_run.h"

#include <QColor>
#include <QLabel>
#include <QMetaObject>
#include <QThread>

#include <SQLiteCpp/Exception.h>

#include <cstdlib>
#include <iostream>

#include "engine/moving_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/run_preparation.h"
#include "engine/run_scheduler.h"
#include "job/combination_limit.h"
#include "ui/desktop.h"
#include "ui/launch_sequence.h"
#include "ui/plan_form.h"
#include "ui/up_down.h"

namespace millplan {
namespace {

constexpr int32_t kLabelRowHeight = 16;
constexpr int32_t kLabelHeight = 15;
constexpr int32_t kRightMargin = 25;
constexpr char kFinishedNote[] = "Finished diameters are shown in red";

}  // namespace

WindowRun::WindowRun(PlanForm& form, JobRunner runner)
    : QObject(&form), form_(form), runner_(std::move(runner)) {
  form_.SetRunHandler([this] { Run(); });
}

WindowRun::~WindowRun() {
  if (scheduler_ && scheduler_->running_count() > 0) {
    // Rows of finished diameters are committed; the running ones' open
    // transactions are rolled back by SQLite when the file is next opened.
    std::cout.flush();
    std::_Exit(0);
  }
}

void WindowRun::Run() {
  TaskContext& context = form_.context();
  // From Run's first statement on: under a lock that keeps readers out even
  // the reads before the workers start wait.
  ReportDatabaseWaits(context, *this);
  const ProgramVariant& variant = form_.variant();
  context.d_fin = form_.d2().position();
  context.d_start = form_.d1().position();
  context.depth = ContextDepth(variant.method, form_.d3().position());
  PreparedRun prepared;
  try {
    prepared = PrepareRun(variant, context, MissingDiameters::kInTheRun);
  } catch (const SQLite::Exception& error) {  // DataError included
    // Nothing was stored or searched; the settings can be changed and Run pressed again.
    form_.desktop().ShowBox(
        {kAttentionCaption, kDatabaseErrorPrefix + std::string(error.what()), BoxIcon::kError},
        &form_);
    return;
  }
  using Kind = RunRefusal::Kind;
  const std::optional<RunRefusal>& refusal = prepared.refusal;
  // The task has no diameters (the launch has refused one without sizes): Run does nothing.
  if (refusal && refusal->kind != Kind::kStartAboveFinish && refusal->kind != Kind::kNegativeKerf) {
    return;
  }
  if (const std::optional<std::string> why = UnwritableDatabase(context)) {
    // Refused before anything is stored or searched: no result could be kept.
    form_.desktop().ShowBox(
        {kAttentionCaption, "Результаты нельзя записать в базу данных: " + *why, BoxIcon::kError},
        &form_);
    return;
  }
  if (prepared.finish_capped) {
    // The finish diameter drops to the task's largest, stored like a click on d2.
    form_.d2().SetPosition(context.d_fin);
    form_.d2Click();
  }
  if (refusal) {
    const char* text = refusal->kind == Kind::kStartAboveFinish
                           ? "Начальный диаметр  больше конечного"
                           : "Отрицательная толщина пропила в настройках задачи";
    form_.desktop().ShowBox({kAttentionCaption, text, BoxIcon::kError}, &form_);
    return;
  }
  try {
    // Told while the settings can still be changed; PrepareMoving checks it again.
    if (const std::optional<std::string> why =
            RowNumberShortage(context.database->ReadHighestMovingNn(), MostRunRows(context))) {
      throw DataError(*why);
    }
  } catch (const SQLite::Exception& error) {
    form_.desktop().ShowBox(
        {kAttentionCaption, kDatabaseErrorPrefix + std::string(error.what()), BoxIcon::kError},
        &form_);
    return;
  }
  form_.DisableSettingsControls();
  try {
    writer_ = std::make_unique<MovingTableWriter>(context);
    writer_->PrepareMoving();
  } catch (const SQLite::Exception& error) {  // DataError included
    // Nothing was searched; the window stays with its controls disabled, as after a data error.
    form_.desktop().ShowBox(
        {kAttentionCaption, kDatabaseErrorPrefix + std::string(error.what()), BoxIcon::kError},
        &form_);
    return;
  }
  scheduler_ = std::make_unique<RunScheduler>(context, *writer_, runner_, *this);
  scheduler_->BuildEntries(prepared.diameters);
  LayOutProgressLabels();
  form_.label6().show();
  scheduler_->StartWaitingDiameters();
}

void WindowRun::LayOutProgressLabels() {
  // Rows of 16 pixels below label6, as many labels a row as the width allows;
  // the window grows by one row at a time.
  std::vector<DiameterEntry>& entries = scheduler_->entries();
  const QLabel& note = form_.label6();
  int32_t y = note.y();
  std::size_t next = 0;
  while (next < entries.size()) {
    y += kLabelRowHeight;
    int32_t x = note.x();
    while (x < form_.width() - kRightMargin && next < entries.size()) {
      DiameterEntry& entry = entries[next++];
      entry.label_index =
          form_.AddProgressLabel(x, y, QString::number(entry.d_main) + QStringLiteral(","));
      QLabel& label = form_.progress_label(entry.label_index);
      label.setFixedHeight(kLabelHeight);
      x += label.width() + 2;
    }
    form_.GrowHeight(kLabelRowHeight);
  }
}

void WindowRun::RunOnMainThreadAndWait(const std::function<void()>& task) {
  QMetaObject::invokeMethod(
      this, [&task] { task(); }, Qt::BlockingQueuedConnection);
}

void WindowRun::DiameterStarted(const DiameterEntry& entry) {
  form_.ColourProgressLabel(entry.label_index, Qt::blue);
}

void WindowRun::DiameterFinished(const DiameterEntry& entry) {
  form_.label6().setText(kFinishedNote);  // a wait for the database is over
  form_.ColourProgressLabel(entry.label_index, Qt::red);
}

void WindowRun::WaitingForDatabase(double timeout_seconds) {
  const auto show = [this, timeout_seconds] {
    QLabel& note = form_.label6();
    note.setText(QStringLiteral("Waiting for the database (up to %1 s)...").arg(timeout_seconds));
    note.adjustSize();
    note.show();
    note.repaint();  // the main thread may itself be the one waiting
  };
  if (QThread::currentThread() == thread()) {
    show();
  } else {
    QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
  }
}

void WindowRun::ShowDataError(int32_t d_main) {
  form_.desktop().ShowBox(
      {kAttentionCaption, "Ошибка в данных описания задачи, диаметр " + std::to_string(d_main),
       BoxIcon::kInformation},
      &form_);
}

void WindowRun::ShowWorkerError(int32_t d_main, const std::string& message) {
  form_.desktop().ShowBox({kAttentionCaption,
                           "Ошибка при расчёте диаметра " + std::to_string(d_main) +
                               ", его результаты не записаны: " + message,
                           BoxIcon::kError},
                          &form_);
}

void WindowRun::StopForCombinationLimit(int32_t d_main) {
  form_.desktop().ShowBox(
      {kAttentionCaption, CombinationLimitMessage(d_main), BoxIcon::kInformation}, &form_);
  std::cout.flush();
  std::_Exit(0);
}

void WindowRun::RunFinished() { form_.close(); }

void AttachRunCommand(PlanForm& form) {
  new WindowRun(form, RunnerFor(form.variant().method));  // owned by the window
}

}  // namespace millplan
