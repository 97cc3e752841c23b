/*
 * Sends one synchronous form POST through libcurl and percent-encodes form values. postForm turns
 * away non-http(s) addresses before touching curl and sets up one easy handle. Its write callback
 * appendReply fills reply.body through a Sink, bounded by m_maxReplySize. On any curl failure it
 * gives an empty body with Italian error text. encodeUrlElement stands apart, building the encoded
 * pieces such a body is made of.
 */
#include "platform/http/HttpClient.h"

#include "platform/http/CurlSupport.h"

using namespace Qt::StringLiterals;

namespace rovenzia {

namespace {

// Carries reply.body, the byte bound and whether the bound was hit into the curl write callback.
struct Sink
{
    QByteArray *body = nullptr;
    qsizetype limit = 0;
    bool tooLarge = false;
};

size_t appendReply(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t bytes = size * count;
    // Compares against the room left, not size plus chunk, so the sum cannot overflow. With 100
    // bytes of room a 200-byte chunk aborts, while a 100-byte one fits exactly.
    if (static_cast<qsizetype>(bytes) > sink->limit - sink->body->size()) {
        sink->tooLarge = true;
        return 0; // makes curl abort the transfer
    }
    sink->body->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

bool isHttpUrl(const QString &url)
{
    return url.startsWith("http://"_L1, Qt::CaseInsensitive) || url.startsWith("https://"_L1, Qt::CaseInsensitive);
}

} // namespace

HttpReply HttpClient::postForm(const QString &url, const QByteArray &body) const
{
    HttpReply reply;
    if (!isHttpUrl(url)) {
        reply.error = u"Indirizzo non valido: sono ammessi solo indirizzi http:// e https://"_s;
        return reply;
    }

    curl::initOnce();
    const curl::Easy handle(curl_easy_init());
    if (!handle) {
        reply.error = u"Errore di comunicazione HTTP: impossibile inizializzare il client"_s;
        return reply;
    }
    CURL *h = handle.get();

    const QByteArray urlBytes = url.toUtf8();
    const curl::Slist headers(curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Sink sink{&reply.body, m_maxReplySize};

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    // The protocol lists bind curl itself as well, beyond the scheme test above.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Neither a configured nor an environment proxy: the request goes straight to the host.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // curl does not copy POSTFIELDS, so body must outlive curl_easy_perform; the reference held
    // for this call ensures it.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Rovenzia");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, since they would reach the whole process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(m_totalTimeout.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendReply);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        // A partial body is dropped, so a failed exchange never looks like a short reply.
        reply.body.clear();
        reply.tooLarge = sink.tooLarge;
        reply.error = sink.tooLarge ? u"Errore di comunicazione HTTP: risposta del server troppo lunga"_s
                                    : u"Errore di comunicazione HTTP: "_s + curl::failureText(code);
        return reply;
    }
    // Read only on success. ok is set whatever the status, so a 404 page comes back as a reply.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.statusCode);
    reply.ok = true;
    return reply;
}

QByteArray encodeUrlElement(QByteArrayView bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Three bytes out per byte in is the most any input needs.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '!'
                           || b == '$' || b == '\'' || b == '(' || b == ')' || b == '*' || b == ',' || b == '-'
                           || b == '.';
        if (plain) {
            out.append(c);
        } else {
            out.append('%');
            // High nibble first, then low: byte 0xC3 becomes "%C3" and a blank becomes "%20".
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        }
    }
    return out;
}

} // namespace rovenzia
