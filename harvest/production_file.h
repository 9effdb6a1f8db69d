// A harvester's production file: StanForD 2010 `HarvestedProduction` (an .hpr
// file, versions 2.x and 3.x, namespace urn:skogforsk:stanford2010), read with
// pugixml, which knows no document type declarations: it neither expands
// entities nor fetches anything. A file with a DOCTYPE is refused outright
// (a production file has none), and so is one past ReadLimits' size or depth.
//
// What is read: the units (`diameterUnit`, `lengthUnit`, `volumeUnit`, on the
// root or on an element nearer the figure), every machine's species groups and
// products (a product is pulpwood or energy wood, not a saw log, where its
// group's name or its own says so: pulp, massa, kuitu, energ, fuel, brenn), and
// per stem its species, its profile (`StemDiameters`, `DiameterValue` at its
// `diameterPosition`) and its logs from the butt: key, product, length, the
// `LogDiameter`s given (butt, mid, top; ob and ub), the under-bark volume and,
// where an `Extension` gives it, the log's `StartPos` along the stem (else the
// sum of the lengths below it). Every other element is passed over.
//
// Refused, with the line and the element named: broken or truncated XML, a
// DOCTYPE, another root or namespace, a version other than 2.x or 3.x, a unit
// missing or unknown, a number that is no plain decimal or lies outside its
// bounds (a negative length, a diameter of a kilometre), a key defined twice
// or never, a processed stem without logs, a file without stems.
#pragma once

#include <string>
#include <vector>

#include "harvest/yard_log.h"

namespace millplan::harvest {

struct ProductionFile {
  std::string version;        // the root's `version`, e.g. "3.4"
  std::vector<YardLog> logs;  // stem by stem, each stem's logs from its butt
  int stems = 0;
  int felled_without_logs = 0;  // felled stems another machine cuts to length
};

// `bytes` is the whole file; `file` names it in messages.
ProductionFile ReadProductionFile(std::string bytes, const std::string& file,
                                  const ReadLimits& limits = {});

}  // namespace millplan::harvest
