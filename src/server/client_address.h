// Which address a request came from, for the rate limits: the peer's, or, when the peer is one
// of the configured reverse proxies, the last address in X-Forwarded-For that is not one of
// them. Anyone else's X-Forwarded-For is ignored: it is only what the sender wrote.
#pragma once

#include <string>
#include <vector>

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);
