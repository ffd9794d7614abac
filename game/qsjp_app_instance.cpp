// The process's rules object and application, made on the first call (main's first line) and
// destroyed at exit in the reverse order. They are not namespace-scope objects: the
// application's constructor reads the settings through the platform layer, whose own objects
// are not yet made while other files' globals are being constructed. The rules object comes
// first: its construction installs the card callbacks before anything asks a rules question.
// Only the program calls this, so test programs make applications of their own.
#include "game/qsjp_app.h"
#include "rules/qsjp_table.h"

CQsjpApp& TheApp() {
    static CQsjpTable rules(-1, -1, 1, 3, 0, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr, 30, 4, 2, 3, 0,
                            1);
    static CQsjpApp app;
    return app;
}
