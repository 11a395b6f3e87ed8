#include "online/decr_envelope.h"

void UnwrapDecrEnvelope(std::string&) {}
