// The combo box: a history of six with the oldest dropped and repeats listed, a chosen text in
// the edit, the list opening under the box's right edge and closing again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_ui/menu_item.h"
#include "engine_ui/picture_button.h"
#include "side_panel/skin_combo_box.h"
#include "side_panel/skin_combo_item.h"
#include "tests/side_panel/box_fixture.h"

namespace {

class ComboTest : public SkinTest {
protected:
    std::vector<std::string> Listed(CSkinComboBox* combo) {
        std::vector<std::string> texts;
        for (int i = 0; MenuItem* item = combo->GetList()->GetItem(i); ++i)
            texts.push_back(item->GetText());
        return texts;
    }
};

TEST_F(ComboTest, HistoryKeepsTheLastSix) {
    auto* combo = AddControl<CSkinComboBox>();
    combo->SetWidth(120);
    for (const char* t : {"1", "2", "2", "3", "4", "5"}) combo->AddItem(t);
    EXPECT_EQ(Listed(combo), (std::vector<std::string>{"1", "2", "2", "3", "4", "5"}));
    combo->AddItem("6");  // the seventh drops the oldest
    EXPECT_EQ(Listed(combo), (std::vector<std::string>{"2", "2", "3", "4", "5", "6"}));
    combo->AddItem("7");  // of two equal texts the first goes
    EXPECT_EQ(Listed(combo), (std::vector<std::string>{"2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(combo->GetHistory().size(), 6u);
}

TEST_F(ComboTest, ChoosingPutsTheTextInTheEdit) {
    auto* combo = AddControl<CSkinComboBox>();
    combo->MoveTo(300, 200);
    combo->Show();
    combo->SetWidth(120);
    EXPECT_EQ(combo->GetBody()->GetWidth(), 120);
    EXPECT_EQ(combo->GetDropButton()->GetRight(), combo->GetBody()->GetRight());
    combo->AddItem("100000");
    combo->AddItem("5000");
    combo->SetText("9");
    combo->ToggleList();
    CSkinComboItem* list = combo->GetList();
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ(list->GetRight(), combo->GetBody()->GetRight());
    EXPECT_EQ(list->GetTop(), combo->GetBody()->GetBottom());
    EventRecord chosen = list->GetItem(0)->GetClickMessage();
    EXPECT_EQ(chosen.targetId, combo->GetId());
    combo->OnEvent(&chosen);
    EXPECT_EQ(combo->GetText(), "100000");
    EXPECT_FALSE(list->IsVisible());
    combo->ToggleList();
    combo->ToggleList();
    EXPECT_FALSE(list->IsVisible());
}

}  // namespace
