// A rules header that reaches up into the game: the layer check must refuse it.
#pragma once
#include "game/qsjp_table_view.h"
#include "net/ozt_log.h"
