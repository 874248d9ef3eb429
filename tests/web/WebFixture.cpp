/*
 * Holds the WebTestServer that WebFixture creates once per suite and deletes afterwards.
 */
#include "WebFixture.h"

WebTestServer *WebFixture::s_server = nullptr;
