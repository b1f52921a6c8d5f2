/*
 * Finds the rate-limit address by walking X-Forwarded-For from the right for as long as the
 * current address is a configured proxy. Proxies are matched as exact strings once spaces and tabs
 * are trimmed.
 */
#include "server/client_address.h"

#include <algorithm>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool Trusted(const std::string& address, const std::vector<std::string>& proxies) {
    return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

}  // namespace

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    std::string client = peer;
    std::string rest = forwardedFor;
    // From the right: each trusted hop vouches for the address before it.
    while (Trusted(client, trustedProxies) && !rest.empty()) {
        const auto comma = rest.rfind(',');
        const std::string hop = Trimmed(comma == std::string::npos ? rest : rest.substr(comma + 1));
        rest = comma == std::string::npos ? "" : rest.substr(0, comma);
        if (hop.empty()) break;
        client = hop;
    }
    return client;
}
