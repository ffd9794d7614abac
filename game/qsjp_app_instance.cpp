// The process's rules object and application. The rules object comes first: its construction
// installs the card callbacks before anything asks a rules question. Only the program links
// this file (its main names theApp), so tests make applications of their own.
#include "game/qsjp_app.h"
#include "rules/qsjp_table.h"

namespace {

CQsjpTable g_rules(-1, -1, 1, 3, 0, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr, 30, 4, 2, 3, 0, 1);

}  // namespace

CQsjpApp theApp;
