// The recent amounts of the save and take dialogs: kept in [DEPOSIT] of the game's settings file
// under one key each (Save, Take), every amount in decimal followed by "|", in the order first
// used, at most six after an addition. The dialogs own one each and hand it the way to add a
// line to their amount box's drop-down list.
//
//     CRecentAmounts recent(app->GetGameIniPath(), "Save");
//     recent.LoadRecent();
//     recent.FillRecent(addToList);
//     recent.AddRecent(amount, addToList);   // after a successful transfer
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <string>

class CRecentAmounts {
public:
    using AddItem = std::function<void(const std::string&)>;
    static constexpr size_t kMaxKept = 6;

    CRecentAmounts(std::string iniPath, std::string key);

    // Appends every field of the key that is a non-zero number; no limit while loading.
    void LoadRecent();
    void FillRecent(const AddItem& add) const;
    // An amount already listed changes nothing; otherwise the oldest goes when six are held,
    // the amount joins the list and the drop-down, and the key is written again.
    void AddRecent(int32_t amount, const AddItem& add);

    const std::list<int32_t>& Values() const { return m_values; }

private:
    std::string m_iniPath;
    std::string m_key;
    std::list<int32_t> m_values;
};
