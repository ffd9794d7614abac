// Loading, listing and storing the recent amounts.
#include "services/recent_amounts.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ini.h"

namespace {

constexpr char kSection[] = "DEPOSIT";
// The limit counts fields scanned, empty and zero ones included, not amounts kept.
constexpr int kMaxFields = 100;

}  // namespace

CRecentAmounts::CRecentAmounts(std::string iniPath, std::string key)
    : m_iniPath(std::move(iniPath)), m_key(std::move(key)) {}

// Appends without clearing, so a second call would list the same amounts twice.
void CRecentAmounts::LoadRecent() {
    char text[1024] = {};
    plat::GetPrivateProfileString(kSection, m_key.c_str(), "", text, sizeof text,
                                  m_iniPath.c_str());
    std::string_view rest(text);
    for (int field = 0; field < kMaxFields && !rest.empty(); ++field) {
        const size_t bar = rest.find('|');
        const std::string part(rest.substr(0, bar));
        // "500|0|200|" gives 500, skips 0, then gives 200; after the closing bar the rest is
        // empty, so no extra field is read.
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        const int32_t value = static_cast<int32_t>(std::atoi(part.c_str()));
        if (value != 0) m_values.push_back(value);
    }
}

void CRecentAmounts::FillRecent(const AddItem& add) const {
    if (!add) return;
    for (int32_t value : m_values) add(std::to_string(value));
}

void CRecentAmounts::AddRecent(int32_t amount, const AddItem& add) {
    // A repeated amount keeps its old place, and neither the drop-down nor the file is touched.
    if (std::find(m_values.begin(), m_values.end(), amount) != m_values.end()) return;
    // With six held, the front one leaves first and the new one becomes the sixth.
    if (m_values.size() >= kMaxKept) m_values.pop_front();
    m_values.push_back(amount);
    if (add) add(std::to_string(amount));
    std::string text;
    for (int32_t value : m_values) text += std::to_string(value) + "|";
    plat::WritePrivateProfileString(kSection, m_key.c_str(), text.c_str(), m_iniPath.c_str());
}
