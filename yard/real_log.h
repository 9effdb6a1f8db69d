// A log of the yard as the saw meets it: round sections along it, its
// diameter under bark from its butt (the large end, where the boards are laid
// from) to its top, with its own taper and flare.
//
// The sections are the log's profile where the file gives one. Without a
// profile they are a frustum through the under-bark diameters the file gives
// (butt, middle, top: straight between them; with the middle and the top
// only, their taper carried on to the butt); with the top alone, the taper of
// the task's log of its class (d_ext to d_main over the task's length).
//
// What a board may use of a section is the section less the task's own
// allowance: the task's log narrows from d_ext to the sapwood circle, which
// lies d_main - sapwood inside the small end, so the allowance grows from
// nothing at the large end to that at the task's length. A log that is the
// task's log (d_ext at the butt, d_main at the task's length, straight) has
// exactly the task's frustum to saw.
#pragma once

#include <vector>

#include "harvest/yard_log.h"
#include "job/diameter_job.h"

namespace millplan::yard {

class RealLog {
 public:
  // The log's sections, sawn as a log of the class of `job` (its allowance,
  // its taper where the log gives only its top).
  RealLog(const harvest::YardLog& log, const DiameterJob& job);

  // The diameter a board may use at `z_mm` from the butt, mm.
  double UsableDiameter(double z_mm) const;
  // The narrowest usable diameter over [0, z_mm].
  double NarrowestUsable(double z_mm) const;
  // Whether the log is nowhere narrower than the task's log over [0, z_mm]:
  // whatever the task's log holds over that length, this log holds.
  bool AtLeastTheTasksLog(double z_mm) const;

  double length_mm() const { return length_mm_; }
  // The log's under-bark sections, ascending z from 0 to its length.
  const std::vector<harvest::ProfilePoint>& sections() const { return sections_; }

 private:
  double SectionAt(double z_mm) const;
  // The points of [0, z_mm] where the usable diameter may turn: the ends,
  // the sections and the task's length.
  std::vector<double> TurningPoints(double z_mm) const;

  std::vector<harvest::ProfilePoint> sections_;
  double length_mm_ = 0.0;
  DiameterJob job_;
};

}  // namespace millplan::yard
