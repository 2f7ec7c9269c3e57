#include "Formats.h"

namespace sys {

RegionalFormats &formats()
{
    static RegionalFormats f;
    return f;
}

} // namespace sys
