#pragma once
// Sealed rule files ("DECR" envelopes) are opened in place; any other text
// passes unchanged.

#include <string>

void UnwrapDecrEnvelope(std::string& text);
