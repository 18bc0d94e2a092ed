// Which Windows ANSI code page applies here: the system's own, which Windows chose for the
// language of the user.
#include "settings/common/code_page.h"

#include <windows.h>

namespace code_page {

CodePage UserCodePage() {
    return GetACP();
}

} // namespace code_page
