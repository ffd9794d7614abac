// The seat summary's wire size, the checked seat list and the chair labels.
#include "rules/table_records.h"

#include <algorithm>

// Sizes and reads records whose stated counts may exceed what is really there. WireSize clamps
// chairCount first, so 3 chairs give 20 + 3 * 52 = 176 bytes. The SeatListRecord accessors pass
// through UsableCount before they touch an entry, so a null, short or overstated buffer yields
// false, null, -1 or an empty name.
size_t SeatSummary::WireSize() const {
    const int n = std::clamp<int32_t>(chairCount, 0, TABLE_MAX_CHAIRS);
    return kEntriesOffset + size_t(n) * SeatSummaryEntry::kSize;
}

int32_t SeatListRecord::StatedCount() const {
    if (m_data == nullptr || m_size < kCountOffset + 4) return 0;
    return plat::GetLeI32(m_data + kCountOffset);
}

int SeatListRecord::UsableCount(int maxEntries) const {
    int64_t n = StatedCount();
    n = std::min<int64_t>(n, maxEntries);
    n = std::min<int64_t>(n, int64_t(kMaxEntries));
    // Checked before the subtraction, which is unsigned and would wrap to a huge capacity for a
    // buffer under 64 bytes. With 500 bytes, 436 / 136 leaves room for 3 entries.
    if (m_size < kEntriesOffset) return 0;
    n = std::min<int64_t>(n, int64_t((m_size - kEntriesOffset) / kEntrySize));
    return int(std::max<int64_t>(n, 0));
}

bool SeatListRecord::IsPresent(int i) const {
    if (i < 0 || i >= UsableCount(int(kMaxEntries))) return false;
    return plat::GetLeI32(m_data + kPresentOffset + 4 * size_t(i)) != 0;
}

uint8_t* SeatListRecord::Entry(int i) const {
    if (i < 0 || i >= UsableCount(int(kMaxEntries))) return nullptr;
    return m_data + kEntriesOffset + kEntrySize * size_t(i);
}

int32_t SeatListRecord::EntryChair(int i) const {
    const uint8_t* e = Entry(i);
    return e ? plat::GetLeI32(e + kChairOffset) : -1;
}

std::string SeatListRecord::EntryName(int i) const {
    const uint8_t* e = Entry(i);
    if (e == nullptr) return {};
    return plat::FieldText(reinterpret_cast<const char*>(e + kNameOffset), kNameSize);
}

std::string ChairLabel(int chair) {
    static const char* const kLabels[TABLE_MAX_CHAIRS] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                                          "【戊】", "【己】", "【庚】", "【辛】"};
    std::string label = "游戏玩家";
    if (chair >= 0 && chair < TABLE_MAX_CHAIRS) label += kLabels[chair];
    return label;
}
