// Hands the HTTP request records (HttpRequest.h) to the modules that start downloads without
// knowing how transfers are made: the http_* built-ins and the sprites added from URLs.
#pragma once

// Installs the request records as the transport of both; called once at start-up.
void HttpBridge_Install();
