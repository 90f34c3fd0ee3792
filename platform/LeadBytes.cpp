/*
 * The single-byte code pages' lead-byte test: no byte ever starts a character.
 */
#include "platform/LeadBytes.h"

namespace platform {

bool IsLeadByte(unsigned char) { return false; }

}  // namespace platform
