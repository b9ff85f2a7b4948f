#pragma once
// An answer to one request: a status, a JSON body and, for refusals that a client may retry later,
// Retry-After.
#include <string>

struct HttpResponse {
    int status = 200;
    std::string body;
    int retryAfter = 0;  // seconds; 0 for none
    // A browser page's origin that may read the answer (CORS); empty for none.
    std::string allowOrigin;
    bool preflight = false;  // an allowed preflight: also the methods and headers the calls use

    // The bytes on the wire; close adds "Connection: close".
    std::string Wire(bool close) const;
    static const char* Reason(int status);
};
