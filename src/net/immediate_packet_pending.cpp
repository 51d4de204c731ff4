// Temporary bodies of the admission of a new guest until it is built: a
// joiner is refused, and a guest whose first synchronisation failed does
// not ask again.
#include "net/local.h"

void AcceptNewGuest(const uint8_t*, int)
{
    LogNotAvailableOnce(MutableNet.admissionNoted, "AcceptNewGuest");
}

void RequestJoinRetry() {}
