#include "harvest/production_file.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "harvest/log_profile.h"
#include "harvest/strict_number.h"
#include "text/excerpt.h"

namespace millplan::harvest {
namespace {

constexpr std::string_view kNamespace = "urn:skogforsk:stanford2010";
constexpr std::size_t kMostNameBytes = 60;

// Bounds of the figures read, in mm and m³: a log is at most 100 m long and
// 3 m across (the largest trees are), a stem's profile at most 200 m.
constexpr double kMostLengthMm = 100000.0;
constexpr double kMostPositionMm = 200000.0;
constexpr double kMostDiameterMm = 3000.0;
constexpr double kMostVolumeM3 = 100.0;

// The element's name without its namespace prefix.
std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The element's name for a message: as it stands where it is short plain
// ASCII (every name the reader knows), else quoted as an excerpt.
std::string NameOf(const pugi::xml_node& node) {
  const std::string_view name = LocalName(node);
  const bool plain =
      !name.empty() && name.size() <= text::kExcerptBytes &&
      std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
      });
  return plain ? std::string(name) : text::Excerpt(name);
}

// Lines of the file by the offset where each begins, for messages.
class LineIndex {
 public:
  explicit LineIndex(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') line_ends_.push_back(static_cast<std::ptrdiff_t>(i));
    }
  }
  int LineOf(std::ptrdiff_t offset) const {
    return 1 + static_cast<int>(std::lower_bound(line_ends_.begin(), line_ends_.end(), offset) -
                                line_ends_.begin());
  }

 private:
  std::vector<std::ptrdiff_t> line_ends_;
};

// The reader of one parsed document: every refusal names the file, the line
// and the element.
class ProductionReader {
 public:
  ProductionReader(const std::string& file, const LineIndex& lines, const ReadLimits& limits)
      : file_(file), lines_(lines), limits_(limits) {}

  [[noreturn]] void Refuse(const pugi::xml_node& node, const std::string& problem) const {
    const std::ptrdiff_t offset = node.offset_debug();
    std::string where = offset >= 0 ? "line " + std::to_string(lines_.LineOf(offset)) : "";
    if (node.type() == pugi::node_element) {
      where += (where.empty() ? "" : ", ") + std::string("element ") + NameOf(node);
    }
    throw LogFileError(file_, where, problem);
  }

  ProductionFile Read(const pugi::xml_document& document) {
    CheckDepth(document);
    const pugi::xml_node root = RootOf(document);
    ProductionFile production;
    production.version = root.attribute("version").value();
    for (const pugi::xml_node machine : Children(root, "Machine")) ReadMachine(machine, production);
    if (production.stems == 0) Refuse(root, "holds no Stem: there are no logs to read");
    return production;
  }

 private:
  struct Product {
    std::string name;
    ProductKind kind = ProductKind::kSawLog;
  };
  // An entity reference the parser left as it stands ("&lol;"): the five of
  // XML and character references are read, no other can be without a DTD.
  static std::string_view EntityReferenceIn(std::string_view text) {
    for (std::size_t at = text.find('&'); at != std::string_view::npos;
         at = text.find('&', at + 1)) {
      std::size_t end = at + 1;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                   text[end] == '_' || text[end] == '.' || text[end] == '-')) {
        ++end;
      }
      if (end > at + 1 && end < text.size() && text[end] == ';')
        return text.substr(at, end + 1 - at);
    }
    return {};
  }

  void CheckReferences(const pugi::xml_node& node) const {
    std::string_view reference = EntityReferenceIn(node.value());
    for (pugi::xml_attribute a = node.first_attribute(); a && reference.empty();
         a = a.next_attribute()) {
      reference = EntityReferenceIn(a.value());
    }
    if (!reference.empty()) {
      Refuse(node.type() == pugi::node_element ? node : node.parent(),
             "the entity reference " + text::Excerpt(reference) +
                 ": a production file declares no entities, and none is expanded");
    }
  }

  // No element nests deeper than the limit and no text holds an entity
  // reference left unread; walked without recursion.
  void CheckDepth(const pugi::xml_document& document) const {
    int depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
      if (node.type() == pugi::node_doctype) {
        Refuse(node,
               "a DOCTYPE (document type declaration): a production file has none, and "
               "its entities are neither expanded nor fetched");
      }
      CheckReferences(node);
      if (depth > limits_.most_depth) {
        Refuse(node, "nested more than " + std::to_string(limits_.most_depth) +
                         " elements deep: a production file nests about ten");
      }
      if (node.first_child()) {
        node = node.first_child();
        ++depth;
        continue;
      }
      while (node && !node.next_sibling()) {
        node = node.parent();
        --depth;
      }
      if (node) node = node.next_sibling();
    }
  }

  pugi::xml_node RootOf(const pugi::xml_document& document) const {
    const pugi::xml_node root = document.document_element();
    if (!root || LocalName(root) != "HarvestedProduction") {
      throw LogFileError(file_, "",
                         "the root element is " +
                             (root ? text::Excerpt(root.name()) : std::string("missing")) +
                             ", not HarvestedProduction (a StanForD 2010 production file)");
    }
    const std::string_view name = root.name();
    const std::size_t colon = name.find(':');
    const std::string xmlns =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    const std::string_view space = root.attribute(xmlns.c_str()).value();
    if (space != kNamespace) {
      Refuse(root, "its namespace is " + text::Excerpt(space) + ", not " + std::string(kNamespace));
    }
    const std::string_view version = root.attribute("version").value();
    if (!IsReadVersion(version)) {
      Refuse(root, "version " + text::Excerpt(version) + " is not read: versions 2.x and 3.x are");
    }
    return root;
  }

  static bool IsReadVersion(std::string_view version) {
    if (version.empty() || (version[0] != '2' && version[0] != '3')) return false;
    if (version.size() == 1) return true;
    if (version[1] != '.' || version.size() == 2) return false;
    return std::all_of(version.begin() + 2, version.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    });
  }

  static std::vector<pugi::xml_node> Children(const pugi::xml_node& node, std::string_view name) {
    std::vector<pugi::xml_node> found;
    for (const pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element && LocalName(child) == name) found.push_back(child);
    }
    return found;
  }

  // The one child of that name, or nothing; two are refused.
  pugi::xml_node OneChild(const pugi::xml_node& node, std::string_view name) const {
    const std::vector<pugi::xml_node> found = Children(node, name);
    if (found.size() > 1) Refuse(found[1], "given twice in " + NameOf(node));
    return found.empty() ? pugi::xml_node() : found.front();
  }

  // The element's text, one run of it.
  std::string_view TextOf(const pugi::xml_node& node) const {
    std::string_view text;
    int runs = 0;
    for (const pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        text = child.value();
        ++runs;
      } else if (child.type() == pugi::node_element) {
        Refuse(child, "an element inside " + NameOf(node) + ", which holds text");
      }
    }
    if (runs > 1) Refuse(node, "its text is broken up by comments or instructions");
    return text;
  }

  // A key as the file writes it, trimmed; it must be there.
  std::string KeyOf(const pugi::xml_node& parent, std::string_view name) const {
    const pugi::xml_node node = OneChild(parent, name);
    if (!node) Refuse(parent, "has no " + std::string(name));
    std::string_view key = TextOf(node);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.front())))
      key.remove_prefix(1);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back())))
      key.remove_suffix(1);
    if (key.empty() || key.size() > kMostNameBytes) {
      Refuse(node, "the key " + text::Excerpt(key) + " is empty or longer than " +
                       std::to_string(kMostNameBytes) + " bytes");
    }
    return std::string(key);
  }

  // Millimetres per unit of `attribute` (diameterUnit or lengthUnit) on the
  // element or the nearest element above it that gives one.
  double UnitOf(const pugi::xml_node& node, const char* attribute) const {
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent()) {
      const pugi::xml_attribute unit = at.attribute(attribute);
      if (!unit) continue;
      const std::string_view name = unit.value();
      if (name == "mm") return 1.0;
      if (name == "cm") return 10.0;
      if (name == "dm") return 100.0;
      if (name == "m") return 1000.0;
      Refuse(at, std::string(attribute) + " " + text::Excerpt(name) +
                     " is no unit read here (mm, cm, dm or m)");
    }
    Refuse(node, std::string("no ") + attribute +
                     " is given for it (on the root or an element above it)");
  }

  // The unit's name as the file gives it, for messages (known to be there).
  static std::string UnitName(const pugi::xml_node& node, const char* attribute) {
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent()) {
      if (const pugi::xml_attribute unit = at.attribute(attribute)) return unit.value();
    }
    return "";
  }

  // m³ per unit of `volumeUnit`.
  double VolumeUnitOf(const pugi::xml_node& node) const {
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent()) {
      const pugi::xml_attribute unit = at.attribute("volumeUnit");
      if (!unit) continue;
      const std::string_view name = unit.value();
      if (name == "m3") return 1.0;
      if (name == "dm3") return 0.001;
      Refuse(at, "volumeUnit " + text::Excerpt(name) + " is no unit read here (m3 or dm3)");
    }
    Refuse(node, "no volumeUnit is given for it (on the root or an element above it)");
  }

  // A figure of `text` in `scale` units of `unit`, within (low, high] or
  // [low, high] of `unit`.
  double Figure(const pugi::xml_node& node, std::string_view text, double scale, double low,
                double high, bool low_allowed, const std::string& what,
                const std::string& unit) const {
    const std::optional<double> value = ParseStrictDecimal(text);
    if (!value)
      Refuse(node, text::Excerpt(text) + " is no number (a plain decimal such as 12 or 4.5)");
    const double figure = *value * scale;
    const bool above_low = low_allowed ? figure >= low : figure > low;
    if (!above_low || figure > high) {
      Refuse(node, text::Excerpt(text) + " is no " + what + ": it must lie " +
                       (low_allowed ? "from " : "above ") + FormatBound(low / scale) +
                       " and at most " + FormatBound(high / scale) + " " + unit);
    }
    return figure;
  }

  static std::string FormatBound(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  double LengthMm(const pugi::xml_node& node, std::string_view text, double high, bool zero_ok,
                  const std::string& what) const {
    const double unit = UnitOf(node, "lengthUnit");
    return Figure(node, text, unit, 0.0, high, zero_ok, what, UnitName(node, "lengthUnit"));
  }

  double DiameterMm(const pugi::xml_node& node, std::string_view text) const {
    return Figure(node, text, UnitOf(node, "diameterUnit"), 0.0, kMostDiameterMm, false, "diameter",
                  UnitName(node, "diameterUnit"));
  }

  void ReadMachine(const pugi::xml_node& machine, ProductionFile& production) {
    std::map<std::string, std::string> species;
    for (const pugi::xml_node group : Children(machine, "SpeciesGroupDefinition")) {
      const std::string key = KeyOf(group, "SpeciesGroupKey");
      const pugi::xml_node name = OneChild(group, "SpeciesGroupName");
      if (!species.emplace(key, CleanName(name ? TextOf(name) : "")).second) {
        Refuse(group, "species group " + text::Excerpt(key) + " is defined twice");
      }
    }
    std::map<std::string, Product> products;
    for (const pugi::xml_node definition : Children(machine, "ProductDefinition")) {
      const std::string key = KeyOf(definition, "ProductKey");
      if (!products.emplace(key, ProductOf(definition)).second) {
        Refuse(definition, "product " + text::Excerpt(key) + " is defined twice");
      }
    }
    for (const pugi::xml_node stem : Children(machine, "Stem")) {
      ReadStem(stem, species, products, production);
    }
  }

  Product ProductOf(const pugi::xml_node& definition) const {
    pugi::xml_node described = OneChild(definition, "ClassifiedProductDefinition");
    if (!described) described = OneChild(definition, "UnclassifiedProductDefinition");
    Product product;
    std::string group;
    if (described) {
      if (const pugi::xml_node name = OneChild(described, "ProductName")) {
        product.name = CleanName(TextOf(name));
      }
      if (const pugi::xml_node name = OneChild(described, "ProductGroupName")) {
        group = CleanName(TextOf(name));
      }
    }
    if (NamesOtherWood(group) || NamesOtherWood(product.name)) product.kind = ProductKind::kOther;
    return product;
  }

  pugi::xml_node ProcessingOf(const pugi::xml_node& stem, bool& felled) const {
    for (const char* name : {"SingleTreeProcessedStem", "MultiTreeProcessedStem",
                             "SingleTreeFelledStem", "MultiTreeFelledStem"}) {
      if (const pugi::xml_node found = OneChild(stem, name)) {
        felled = std::strstr(name, "Felled") != nullptr;
        return found;
      }
    }
    Refuse(stem,
           "holds none of SingleTreeProcessedStem, MultiTreeProcessedStem, "
           "SingleTreeFelledStem, MultiTreeFelledStem");
  }

  void ReadStem(const pugi::xml_node& stem, const std::map<std::string, std::string>& species,
                const std::map<std::string, Product>& products, ProductionFile& production) {
    const std::string stem_key = KeyOf(stem, "StemKey");
    std::string species_name;
    if (OneChild(stem, "SpeciesGroupKey")) {
      const std::string key = KeyOf(stem, "SpeciesGroupKey");
      const auto found = species.find(key);
      if (found == species.end()) {
        Refuse(stem, "names species group " + text::Excerpt(key) +
                         ", which no SpeciesGroupDefinition of its machine defines");
      }
      species_name = found->second;
    }
    bool felled = false;
    const pugi::xml_node processing = ProcessingOf(stem, felled);
    const std::vector<pugi::xml_node> logs = Children(processing, "Log");
    ++production.stems;
    if (logs.empty()) {
      if (felled) {
        ++production.felled_without_logs;
        return;
      }
      Refuse(stem, "stem " + text::Excerpt(stem_key) + " is processed but holds no Log");
    }
    pugi::xml_node profile_node = ProfileNodeOf(processing);
    if (!profile_node) profile_node = ProfileNodeOf(stem);
    bool over_bark = false;
    const std::vector<ProfilePoint> profile = StemProfile(profile_node, over_bark);
    double start = 0.0;
    for (const pugi::xml_node log_node : logs) {
      if (production.logs.size() >= limits_.most_logs) {
        Refuse(log_node, "more than " + std::to_string(limits_.most_logs) + " logs in one file");
      }
      YardLog log = ReadLog(log_node, stem_key, products, start);
      log.species = species_name;
      if (species_name.empty()) log.lacks.push_back("a species");
      TakeLogProfile(log, profile, over_bark, start);
      start += log.length_mm;
      production.logs.push_back(std::move(log));
    }
  }

  // The stem's profile: under bark where the file gives one, else over bark.
  pugi::xml_node ProfileNodeOf(const pugi::xml_node& parent) const {
    pugi::xml_node chosen;
    for (const pugi::xml_node node : Children(parent, "StemDiameters")) {
      if (IsUnderBark(node)) return node;
      if (!chosen) chosen = node;
    }
    return chosen;
  }

  static bool IsUnderBark(const pugi::xml_node& node) {
    std::string category = node.attribute("diameterCategory").value();
    std::transform(category.begin(), category.end(), category.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return category.find("under") != std::string::npos;
  }

  std::vector<ProfilePoint> StemProfile(const pugi::xml_node& node, bool& over_bark) const {
    std::vector<ProfilePoint> profile;
    if (!node) return profile;
    over_bark = !IsUnderBark(node);
    for (const pugi::xml_node value : Children(node, "DiameterValue")) {
      const pugi::xml_attribute position = value.attribute("diameterPosition");
      if (!position) Refuse(value, "has no diameterPosition");
      ProfilePoint point;
      point.z_mm =
          LengthMm(value, position.value(), kMostPositionMm, true, "position along the stem");
      point.d_mm = DiameterMm(value, TextOf(value));
      if (!profile.empty() && point.z_mm <= profile.back().z_mm) {
        Refuse(value, "its diameterPosition " + text::Excerpt(position.value()) +
                          " does not follow the one before it (positions rise from the butt)");
      }
      profile.push_back(point);
    }
    return profile;
  }

  YardLog ReadLog(const pugi::xml_node& node, const std::string& stem_key,
                  const std::map<std::string, Product>& products, double& start) const {
    YardLog log;
    log.id = "stem " + stem_key + " log " + KeyOf(node, "LogKey");
    log.source = file_ + ":" + std::to_string(lines_.LineOf(node.offset_debug()));
    const std::string product_key = KeyOf(node, "ProductKey");
    const auto product = products.find(product_key);
    if (product == products.end()) {
      Refuse(node, "names product " + text::Excerpt(product_key) +
                       ", which no ProductDefinition of its machine defines");
    }
    log.product = product->second.name;
    log.kind = product->second.kind;
    for (const pugi::xml_node volume : Children(node, "LogVolume")) {
      if (std::string_view(volume.attribute("logVolumeCategory").value()) != "m3sub") continue;
      log.volume_sub_m3 = Figure(volume, TextOf(volume), VolumeUnitOf(volume), 0.0, kMostVolumeM3,
                                 true, "volume", UnitName(volume, "volumeUnit"));
    }
    const pugi::xml_node measurement = OneChild(node, "LogMeasurement");
    if (!measurement) Refuse(node, "has no LogMeasurement");
    const pugi::xml_node length = OneChild(measurement, "LogLength");
    if (!length) Refuse(measurement, "has no LogLength");
    log.length_mm = LengthMm(length, TextOf(length), kMostLengthMm, false, "length");
    for (const pugi::xml_node diameter : Children(measurement, "LogDiameter")) {
      ReadLogDiameter(diameter, log.diameters);
    }
    if (const pugi::xml_node extension = OneChild(node, "Extension")) {
      if (const pugi::xml_node position = OneChild(extension, "StartPos")) {
        start = LengthMm(position, TextOf(position), kMostPositionMm, true, "start along the stem");
      }
    }
    NoteMissingDiameters(log);
    return log;
  }

  void ReadLogDiameter(const pugi::xml_node& node, LogDiameters& diameters) const {
    const std::string_view category = node.attribute("logDiameterCategory").value();
    std::optional<double>* slot = nullptr;
    if (category == "Butt ob") slot = &diameters.butt_ob;
    if (category == "Butt ub") slot = &diameters.butt_ub;
    if (category == "Mid ob") slot = &diameters.mid_ob;
    if (category == "Mid ub") slot = &diameters.mid_ub;
    if (category == "Top ob") slot = &diameters.top_ob;
    if (category == "Top ub") slot = &diameters.top_ub;
    if (slot == nullptr) return;  // another measure (a diameter at a stated height): not read
    if (slot->has_value()) Refuse(node, "\"" + std::string(category) + "\" is given twice");
    *slot = DiameterMm(node, TextOf(node));
  }

  static void NoteMissingDiameters(YardLog& log) {
    const LogDiameters& d = log.diameters;
    const std::pair<const std::optional<double>*, const char*> named[] = {
        {&d.butt_ob, "Butt ob"}, {&d.butt_ub, "Butt ub"}, {&d.mid_ob, "Mid ob"},
        {&d.mid_ub, "Mid ub"},   {&d.top_ob, "Top ob"},   {&d.top_ub, "Top ub"}};
    for (const auto& [value, name] : named) {
      if (!value->has_value()) log.lacks.push_back(name);
    }
  }

  const std::string& file_;
  const LineIndex& lines_;
  const ReadLimits& limits_;
};

}  // namespace

ProductionFile ReadProductionFile(std::string bytes, const std::string& file,
                                  const ReadLimits& limits) {
  if (bytes.size() > limits.most_bytes) {
    throw LogFileError(file, "",
                       "holds " + std::to_string(bytes.size()) + " bytes, more than the " +
                           std::to_string(limits.most_bytes >> 20) +
                           " MiB a production file is read up to");
  }
  const LineIndex lines(bytes);
  pugi::xml_document document;
  // In place: a file of hundreds of MB is not copied again. DOCTYPEs are kept
  // as nodes so that the reader can refuse them by name.
  const pugi::xml_parse_result parsed = document.load_buffer_inplace(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
  if (!parsed) {
    throw LogFileError(file, "line " + std::to_string(lines.LineOf(parsed.offset)),
                       std::string("the XML cannot be read: ") + parsed.description());
  }
  return ProductionReader(file, lines, limits).Read(document);
}

}  // namespace millplan::harvest
