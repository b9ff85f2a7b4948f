/*
 * Turns an answer into the text sent to the client: status line, headers, an empty line, then the
 * body. Wire builds it all in one string, takes the phrase after the status number from Reason,
 * and adds the optional headers according to the fields set beforehand.
 */
#include "http_response.h"

const char* HttpResponse::Reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 403: return "Forbidden";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        // A status without a case still gets a complete status line: 418 goes out as "418
        // Unknown".
        default: return "Unknown";
    }
}

std::string HttpResponse::Wire(bool close) const {
    std::string out;
    out.reserve(160 + body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += Reason(status);
    out += "\r\nContent-Type: application/json\r\nContent-Length: ";
    // Counted in bytes, so a client on a connection kept open knows where this answer ends.
    out += std::to_string(body.size());
    if (retryAfter > 0) {
        out += "\r\nRetry-After: ";
        out += std::to_string(retryAfter);
    }
    if (!allowOrigin.empty()) {
        out += "\r\nAccess-Control-Allow-Origin: ";
        out += allowOrigin;
        // The answer depends on the asking origin, so a cache must not hand it to a page of
        // another.
        out += "\r\nVary: Origin";
        if (preflight) {
            out += "\r\nAccess-Control-Allow-Methods: GET, POST, PUT"
                   "\r\nAccess-Control-Allow-Headers: Authorization, Content-Type"
                   "\r\nAccess-Control-Max-Age: 600";
        }
    }
    if (close) out += "\r\nConnection: close";
    // Each header above starts with its own line break and leaves its line open; this closes the
    // last one and adds the empty line before the body.
    out += "\r\n\r\n";
    out += body;
    return out;
}
