// The platform's skin library that the QR charge and prize-exchange dialogs call: three calls
// by number (2 and 1 while the dialog is built, 3 with the skin file and 1 as it starts). The
// dialogs paint their own frames and need nothing from it, so the calls only go to a recorder
// that tests may read.
#pragma once
#include <string>
#include <vector>

void SkinLibraryCall(int ordinal, const std::string& skinFile = std::string(), int flag = 0);

// The calls since the last clear, as "2", "1", "3 <file> <flag>".
std::vector<std::string> GetSkinLibraryCalls();
void ClearSkinLibraryCalls();
