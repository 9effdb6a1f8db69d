#include "tests/harvest/production_file_fixture.h"

#include <sstream>

namespace millplan::harvest::fixture {
namespace {

std::string Tag(const FileSpec& spec, const std::string& name) {
  return spec.prefix.empty() ? name : spec.prefix + ":" + name;
}

std::string Element(const FileSpec& spec, const std::string& name, const std::string& body,
                    const std::string& attributes = "") {
  return "<" + Tag(spec, name) + attributes + ">" + body + "</" + Tag(spec, name) + ">";
}

std::string Number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string LogXml(const FileSpec& spec, const LogSpec& log) {
  std::string measurement = Element(spec, "LogLength", Number(log.length_cm));
  for (const auto& [category, mm] : log.diameters) {
    measurement +=
        Element(spec, "LogDiameter", Number(mm), " logDiameterCategory=\"" + category + "\"");
  }
  std::string body =
      Element(spec, "LogKey", log.key) + Element(spec, "ProductKey", log.product_key);
  if (log.volume_sub_m3) {
    body += Element(spec, "LogVolume", Number(*log.volume_sub_m3), " logVolumeCategory=\"m3sub\"");
  }
  body += Element(spec, "LogMeasurement", measurement);
  if (log.start_cm)
    body += Element(spec, "Extension", Element(spec, "StartPos", Number(*log.start_cm)));
  return Element(spec, "Log", body);
}

std::string StemXml(const FileSpec& spec, const StemSpec& stem) {
  std::string processing;
  if (!stem.profile.empty()) {
    std::string values;
    for (const auto& [position, mm] : stem.profile) {
      values += Element(spec, "DiameterValue", Number(mm),
                        " diameterPosition=\"" + Number(position) + "\"");
    }
    processing += Element(spec, "StemDiameters", values,
                          " diameterCategory=\"" + stem.profile_category + "\"");
  }
  for (const LogSpec& log : stem.logs) processing += LogXml(spec, log);
  return Element(spec, "Stem",
                 Element(spec, "StemKey", stem.key) +
                     Element(spec, "SpeciesGroupKey", stem.species_key) + "\n" +
                     Element(spec, stem.processing, processing));
}

}  // namespace

std::string WriteProductionFile(const FileSpec& spec) {
  std::string machine;
  for (const auto& [key, name] : spec.species) {
    machine +=
        Element(spec, "SpeciesGroupDefinition",
                Element(spec, "SpeciesGroupKey", key) + Element(spec, "SpeciesGroupName", name)) +
        "\n";
  }
  for (const auto& [key, name, group] : spec.products) {
    machine += Element(spec, "ProductDefinition",
                       Element(spec, "ProductKey", key) +
                           Element(spec, "ClassifiedProductDefinition",
                                   Element(spec, "ProductName", name) +
                                       Element(spec, "ProductGroupName", group))) +
               "\n";
  }
  for (const StemSpec& stem : spec.stems) machine += StemXml(spec, stem) + "\n";
  const std::string xmlns = spec.prefix.empty() ? " xmlns" : " xmlns:" + spec.prefix;
  return std::string(spec.byte_order_mark ? "\xEF\xBB\xBF" : "") +
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
         Element(spec, "HarvestedProduction",
                 "\n" + Element(spec, "Machine", "\n" + machine) + "\n",
                 xmlns + "=\"urn:skogforsk:stanford2010\" version=\"" + spec.version + "\"" +
                     spec.units) +
         "\n";
}

std::vector<std::pair<double, double>> LinearProfile(double length_cm, double butt_mm,
                                                     double taper_mm_per_m) {
  std::vector<std::pair<double, double>> profile;
  for (double z = 0; z <= length_cm; z += 10)
    profile.emplace_back(z, butt_mm - taper_mm_per_m * z / 100);
  return profile;
}

}  // namespace millplan::harvest::fixture
