/*
 * Searches the driver store's oemNN.inf files, in sorted path order, for the first model line that
 * names one of a node's hardware ids, and binds the node to it. Each INF is decoded as an INI
 * document. Its Manufacturer entries lead to model sections, with decorated variants, and each
 * model line lists an install section and ids. The description comes from the model name, resolved
 * through Strings, and the service from the .Services section that belongs to the install section.
 */
#include "platform/devices/plug_and_play.h"

#include "platform/profile/ini_file.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace zk::devices {
namespace {

namespace fs = std::filesystem;

// Strips spaces and tabs from both ends, then one pair of enclosing double quotes, but not the
// blanks inside them: a quoted a b with blanks around it gives a b.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') text = text.substr(1, text.size() - 2);
  return text;
}

std::vector<std::u16string_view> Fields(std::u16string_view value) {
  std::vector<std::u16string_view> fields;
  // The loop runs once past the last comma, so an empty value gives one empty field and "a," gives
  // a plus an empty field; the result is never empty, which is why front() is used on it freely.
  for (std::size_t at = 0; at <= value.size();) {
    const std::size_t comma = std::min(value.find(u',', at), value.size());
    fields.push_back(Trim(value.substr(at, comma - at)));
    at = comma + 1;
  }
  return fields;
}

// %name% through the [Strings] section; other text as it is.
std::u16string Resolve(const profile::IniDocument& inf, std::u16string_view text) {
  // If Dev has the value "My Device" in Strings, then %Dev% gives My Device; an unknown name is
  // returned with its percent signs.
  if (text.size() >= 2 && text.front() == u'%' && text.back() == u'%') {
    if (auto value = inf.Value(u"Strings", text.substr(1, text.size() - 2))) return std::u16string(Trim(*value));
  }
  return std::u16string(text);
}

bool NamesId(const DeviceNode& node, std::u16string_view id) {
  // Only hardware ids are matched; compatible ids play no part.
  return std::any_of(node.hardwareIds.begin(), node.hardwareIds.end(),
                     [&](const std::u16string& own) { return text::EqualsNoCase(own, id); });
}

std::optional<StagedDriver> Fits(const profile::IniDocument& inf, const DeviceNode& node) {
  for (const auto& [maker, makerValue] : inf.Entries(u"Manufacturer")) {
    const auto makerFields = Fields(makerValue);
    // The first field names the models section and each further field adds a decorated one:
    // Maker,NTamd64 searches Maker, then Maker.NTamd64.
    const std::u16string base(makerFields.front());
    std::vector<std::u16string> sections{base};
    for (std::size_t i = 1; i < makerFields.size(); ++i) sections.push_back(base + u"." + std::u16string(makerFields[i]));
    for (const auto& section : sections) {
      for (const auto& [model, modelValue] : inf.Entries(section)) {
        const auto fields = Fields(modelValue);
        // A model line is an install section followed by ids; a line with no id, or with none that
        // names the node, is skipped.
        if (fields.size() < 2 || !std::any_of(fields.begin() + 1, fields.end(), [&](auto id) { return NamesId(node, id); })) {
          continue;
        }
        StagedDriver driver;
        driver.description = Resolve(inf, Trim(model));
        // The service is the first field of AddService in the install section's .Services section,
        // and it stays empty when that line is missing.
        if (auto add = inf.Value(std::u16string(fields.front()) + u".Services", u"AddService")) {
          driver.service = std::u16string(Fields(*add).front());
        }
        return driver;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<StagedDriver> FindStagedDriver(const DeviceNode& node) {
  const auto folder = sysroot::HostPath(sysroot::InfDirectory());
  // A store folder with no host path means nothing can be searched.
  if (!folder) return std::nullopt;
  std::error_code error;
  std::vector<fs::path> stored;
  // With the error_code form, a folder that cannot be read yields an end iterator, so it gives no
  // candidates rather than throwing.
  for (const auto& entry : fs::directory_iterator(*folder, error)) {
    const std::u16string name = entry.path().filename().u16string();
    // Names longer than seven characters that start with oem and end in .inf, without case,
    // qualify; oem1.inf does, oem.inf does not.
    if (name.size() > 7 && text::EqualsNoCase(name.substr(0, 3), u"oem") &&
        text::EqualsNoCase(name.substr(name.size() - 4), u".inf")) {
      stored.push_back(entry.path());
    }
  }
  // Paths sort character by character, so oem10.inf comes before oem2.inf.
  std::sort(stored.begin(), stored.end());
  for (const auto& path : stored) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (auto driver = Fits(profile::DecodeIniFile(bytes).document, node)) {
      driver->infName = path.filename().u16string();
      return driver;
    }
  }
  return std::nullopt;
}

bool BindStagedDriver(const DeviceNode& node) {
  // Any node with InfPath set counts as bound and is left alone, whatever its Service or Driver
  // hold.
  if (!node.infPath.empty()) return false;
  const auto driver = FindStagedDriver(node);
  return driver && BindDriver(node.instanceId, driver->infName, driver->service, driver->description);
}

}  // namespace zk::devices
