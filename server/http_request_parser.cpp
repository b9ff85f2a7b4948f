/*
 * Reads one HTTP/1.x request from the front of the bytes received so far. Parse starts again from
 * the first byte on each call and keeps no progress, so the caller must pass the whole unconsumed
 * input again when more arrives. It finds the end of the headers, reads the request line and the
 * headers that matter, then takes the body by chunks or by length. The result is Complete with the
 * number of bytes consumed, Refused with a status and message, or neither while bytes are missing;
 * the request may then be partly filled, so kind must be checked first.
 */
#include "http_request_parser.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values other than EOF, which a
    // plain char above 0x7F can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes once, left to right: "%41" gives 4 * 16 + 1 = 65, 'A', and "%2541" gives "%41". A '%'
// without two hex digits after it stays as it is.
std::string Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 &&
                   HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

void ParseQuery(std::string_view q, std::map<std::string, std::string>& out) {
    while (!q.empty()) {
        const size_t amp = q.find('&');
        const std::string_view pair = q.substr(0, amp);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            // Splitting comes before decoding, so an encoded %26 or %3D stays inside its name or
            // value. emplace keeps the first of repeated names: "a=1&a=2" gives 1. A name without
            // '=' gets an empty value.
            out.emplace(Decode(pair.substr(0, eq)), eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
}

// Builds a fresh result, so nothing of a half-read request goes out with a refusal.
HttpParse Refuse(int status, std::string message) {
    HttpParse p;
    p.kind = HttpParse::Kind::Refused;
    p.status = status;
    p.message = std::move(message);
    return p;
}

bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

HttpParse HttpRequestParser::Parse(std::string_view data) const {
    // Blank lines before a request are allowed (and ignored).
    size_t start = 0;
    while (start + 1 < data.size() && data[start] == '\r' && data[start + 1] == '\n') start += 2;
    // Searched from start but counted from the beginning of data, so consumed later includes the
    // blank lines skipped above.
    const size_t end = data.find("\r\n\r\n", start);
    if (end == std::string_view::npos) {
        // Without this limit, a client that never ends its headers would make the input grow and
        // be searched again on every call.
        if (data.size() - start > kMaxHeader) return Refuse(431, "the request's headers are larger than 8 KiB");
        return {};
    }
    if (end - start > kMaxHeader) return Refuse(431, "the request's headers are larger than 8 KiB");
    const std::string_view head = data.substr(start, end - start);
    // With no headers this is npos: the request line is then the whole head and the header loop
    // does not run.
    size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);

    HttpParse p;
    HttpRequest& r = p.request;
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    // Exactly two spaces are allowed, so "GET /a b HTTP/1.1" is refused rather than split at a
    // guess.
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos) {
        return Refuse(400, "malformed request line");
    }
    r.method = std::string(requestLine.substr(0, sp1));
    const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = requestLine.substr(sp2 + 1);
    if (!IsToken(r.method) || target.empty() || target.front() != '/') return Refuse(400, "malformed request line");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(400, "only HTTP/1.0 and HTTP/1.1 are spoken");
    // The version sets the default; a Connection header below may override it.
    r.keepAlive = version == "HTTP/1.1";
    const size_t question = target.find('?');
    // The path stays percent-encoded, unlike the query, so whoever compares paths sees the bytes
    // as sent.
    r.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) ParseQuery(target.substr(question + 1), r.query);

    bool haveLength = false, chunked = false, expectContinue = false;
    size_t length = 0;
    while (lineEnd != std::string_view::npos) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string_view line = head.substr(lineEnd + 2, next == std::string_view::npos ? std::string_view::npos : next - lineEnd - 2);
        lineEnd = next;
        const size_t colon = line.find(':');
        // The token test also refuses a space before the colon and folded lines, which start with
        // a space or tab.
        if (colon == std::string_view::npos || colon == 0 || !IsToken(line.substr(0, colon))) {
            return Refuse(400, "malformed header line");
        }
        const std::string name = Lower(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (name == "content-length") {
            // Eighteen digits stay below 2^63, so std::stoull cannot overflow.
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string_view::npos) {
                return Refuse(400, "malformed Content-Length");
            }
            const size_t n = std::stoull(std::string(value));
            // Repeats with the same value are accepted; differing ones would leave the end of the
            // body in doubt.
            if (haveLength && n != length) return Refuse(400, "conflicting Content-Length headers");
            haveLength = true;
            length = n;
        } else if (name == "transfer-encoding") {
            if (Lower(value) != "chunked") return Refuse(501, "only the chunked transfer encoding is understood");
            chunked = true;
        } else if (name == "connection") {
            const std::string v = Lower(value);
            // "close" is looked for first and wins when both words appear.
            if (v.find("close") != std::string::npos) r.keepAlive = false;
            else if (v.find("keep-alive") != std::string::npos) r.keepAlive = true;
        } else if (name == "authorization") {
            r.authorization = std::string(value);
        } else if (name == "origin") {
            r.origin = std::string(value);
        } else if (name == "expect") {
            if (Lower(value) != "100-continue") return Refuse(417, "only 'Expect: 100-continue' is understood");
            expectContinue = true;
        }
    }
    // The two could place the end of the body differently, and the bytes after it would be read as
    // the wrong request.
    if (haveLength && chunked) return Refuse(400, "both Content-Length and chunked transfer encoding");
    p.headersDone = true;
    const size_t bodyStart = end + 4;
    std::string_view rest = data.substr(bodyStart);

    // Worked example: in "5\r\nhello\r\n0\r\n\r\n" the first size line ends at 1, so at becomes 3;
    // the data and its CRLF take at to 10, the zero size line to 13 and the empty line to 15,
    // giving consumed = bodyStart + 15.
    if (chunked) {
        size_t at = 0;
        for (;;) {
            const size_t crlf = rest.find("\r\n", at);
            if (crlf == std::string_view::npos) {
                if (rest.size() - at > 64) return Refuse(400, "malformed chunk size");
                // Asking for a continue makes sense only while the client has sent nothing of the
                // body.
                p.wantsContinue = expectContinue && rest.empty();
                return p;
            }
            std::string_view sizeLine = rest.substr(at, crlf - at);
            // Drops any chunk extension after ';'.
            sizeLine = sizeLine.substr(0, sizeLine.find(';'));
            sizeLine = Trim(sizeLine);
            // Eight hex digits reach at most 4294967295, which bounds size before it is added to
            // the body's length.
            if (sizeLine.empty() || sizeLine.size() > 8) return Refuse(400, "malformed chunk size");
            size_t size = 0;
            for (char c : sizeLine) {
                const int d = HexDigit(c);
                if (d < 0) return Refuse(400, "malformed chunk size");
                size = size * 16 + static_cast<size_t>(d);
            }
            // Checked from the announced size, before the chunk's data has to arrive or is copied.
            if (r.body.size() + size > maxBody_) return Refuse(413, "the body is larger than 16 KiB");
            at = crlf + 2;
            if (size == 0) {
                // Trailers, if any, end with an empty line.
                for (;;) {
                    const size_t te = rest.find("\r\n", at);
                    if (te == std::string_view::npos) {
                        if (rest.size() - at > kMaxHeader) return Refuse(431, "the request's trailers are larger than 8 KiB");
                        return p;
                    }
                    const bool empty = te == at;
                    at = te + 2;
                    if (empty) break;
                }
                p.kind = HttpParse::Kind::Complete;
                p.consumed = bodyStart + at;
                return p;
            }
            // Waits for the chunk together with its closing CRLF, so the check below always has
            // both bytes to look at.
            if (rest.size() < at + size + 2) return p;
            if (rest.substr(at + size, 2) != "\r\n") return Refuse(400, "malformed chunk");
            r.body.append(rest.substr(at, size));
            at += size + 2;
        }
    }
    // An oversized body is refused from its header alone, without waiting for it. With no
    // Content-Length, length is 0 and the request completes with an empty body.
    if (length > maxBody_) return Refuse(413, "the body is larger than 16 KiB");
    if (rest.size() < length) {
        p.wantsContinue = expectContinue && rest.empty() && length > 0;
        return p;
    }
    r.body = std::string(rest.substr(0, length));
    p.kind = HttpParse::Kind::Complete;
    // Bytes past this point belong to the next request and are left for the caller to keep.
    p.consumed = bodyStart + length;
    return p;
}
