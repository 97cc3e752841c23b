#pragma once

// Whether this test program is built with AddressSanitizer. Its allocator
// maps and poisons every large block afresh and its quarantine keeps freed
// blocks for a while, so work made of many large allocations runs far slower
// and keeps more memory resident than in the normal build.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace testsupport
