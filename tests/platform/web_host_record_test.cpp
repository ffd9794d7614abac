// The web host records: every kind reads back as written, and bytes that do not make a whole
// record of a known kind are refused.
#include <gtest/gtest.h>

#include "platform/web_host_record.h"

namespace {

using plat::ReadWebHostRecord;
using plat::WebHostKind;
using plat::WebHostRecord;
using plat::WriteWebHostRecord;

// Builds sample records for the tests below, filling in the fields each kind uses and leaving the
// others at their defaults. The values are picked to be awkward: zero and 0xff bytes in the post
// data, bytes above 0x7f in the URL and text, a negative left edge, a link with an empty text.
std::vector<WebHostRecord> EveryKind() {
    std::vector<WebHostRecord> all;
    // Hands back a reference into the vector, good only until the next add, since emplace_back may
    // move the elements. That is why each record is filled in completely before another one is
    // added.
    auto add = [&](WebHostKind kind) -> WebHostRecord& {
        all.emplace_back();
        all.back().kind = kind;
        // The size is taken after the append, so the first record gets view 8, the next 9 and so
        // on. Distinct numbers show that the view is really read back and not a constant.
        all.back().view = 7 + uint32_t(all.size());
        return all.back();
    };
    add(WebHostKind::Create).parentWindow = 0x3a00004;
    for (WebHostKind kind : {WebHostKind::Navigate, WebHostKind::BeforeNavigate}) {
        WebHostRecord& r = add(kind);
        r.request.url = "http://127.0.0.1:8080/rank?\xcb\xa2\xd0\xc2=1";
        r.request.flags = plat::navNoHistory | plat::navNoReadFromCache;
        r.request.targetFrame = "_self";
        r.request.headers = "Content-Type: application/x-www-form-urlencoded\r\n";
        r.request.postData = {'a', '=', 0, 0xff};
    }
    add(WebHostKind::Refresh).level = plat::WEB_REFRESH_COMPLETELY;
    WebHostRecord& place = add(WebHostKind::Place);
    place.parentWindow = 42;
    place.rect = {-10, 20, 790, 620};
    add(WebHostKind::Show);
    add(WebHostKind::Hide);
    add(WebHostKind::ClickLinks).text = "\xcb\xa2\xd0\xc2\xc5\xc5\xc3\xfb";
    add(WebHostKind::BodyStyle).style = {"no", "hidden", "none"};
    add(WebHostKind::Destroy);
    WebHostRecord& done = add(WebHostKind::DocumentComplete);
    done.request.url = "http://127.0.0.1/";
    done.links = {{"a", "kqzapp:1"}, {"", "http://x/"}};
    done.linksCut = true;
    WebHostRecord& error = add(WebHostKind::NavigateError);
    error.request.url = "http://127.0.0.1/missing";
    error.request.targetFrame = "main";
    error.status = 404;
    add(WebHostKind::Gone);
    return all;
}

// The comparisons run over the same fields whatever the kind is. A field that a kind does not use
// must therefore come back with its default value, and must not pick up bytes that belong to
// another field.
TEST(WebHostRecord, EveryKindRoundTripsAndEveryShorterPrefixIsRefused) {
    for (const WebHostRecord& r : EveryKind()) {
        SCOPED_TRACE(int(r.kind));
        auto bytes = WriteWebHostRecord(r);
        ASSERT_TRUE(bytes);
        // The kind goes in twice, as the argument here and in the first bytes of the record; the
        // reader wants both to agree.
        auto back = ReadWebHostRecord(uintptr_t(r.kind), bytes->data(), bytes->size());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, r.kind);
        EXPECT_EQ(back->view, r.view);
        EXPECT_EQ(back->request.url, r.request.url);
        EXPECT_EQ(back->request.flags, r.request.flags);
        EXPECT_EQ(back->request.targetFrame, r.request.targetFrame);
        EXPECT_EQ(back->request.headers, r.request.headers);
        EXPECT_EQ(back->request.postData, r.request.postData);
        EXPECT_EQ(back->level, r.level);
        EXPECT_EQ(back->parentWindow, r.parentWindow);
        EXPECT_EQ(back->rect.left, r.rect.left);
        EXPECT_EQ(back->rect.bottom, r.rect.bottom);
        EXPECT_EQ(back->text, r.text);
        EXPECT_EQ(back->style.overflow, r.style.overflow);
        EXPECT_EQ(back->style.border, r.style.border);
        EXPECT_EQ(back->status, r.status);
        EXPECT_EQ(back->linksCut, r.linksCut);
        // An assertion and not an expectation, because the loop below indexes back->links by the
        // size of r.links.
        ASSERT_EQ(back->links.size(), r.links.size());
        for (size_t i = 0; i < r.links.size(); ++i) {
            EXPECT_EQ(back->links[i].text, r.links[i].text);
            EXPECT_EQ(back->links[i].href, r.links[i].href);
        }
        // Cuts the record at each length from 0, the empty input, up to one byte short. A reader
        // that filled in defaults for a missing tail would fail here.
        for (size_t n = 0; n < bytes->size(); ++n)
            EXPECT_FALSE(ReadWebHostRecord(uintptr_t(r.kind), bytes->data(), n)) << n;
        // The opposite edge: one spare zero byte after a complete record. The reader has to use up
        // the bytes exactly, not just find enough of them.
        std::vector<uint8_t> longer = *bytes;
        longer.push_back(0);
        EXPECT_FALSE(ReadWebHostRecord(uintptr_t(r.kind), longer.data(), longer.size()));
    }
}

TEST(WebHostRecord, UnknownOrMismatchedKindsAreRefused) {
    WebHostRecord show;
    show.kind = WebHostKind::Show;
    auto bytes = WriteWebHostRecord(show);
    ASSERT_TRUE(bytes);
    // The bytes say Show and the argument says Hide. Each is a known kind by itself, so it is the
    // disagreement that is refused.
    EXPECT_FALSE(ReadWebHostRecord(uintptr_t(WebHostKind::Hide), bytes->data(), bytes->size()));
    // The number is written into the first four bytes, low byte first, and passed as the argument
    // too. With 105 the bytes become 0x69, 0, 0, 0. As both places agree, the refusal must come
    // from the kind and not from a mismatch.
    for (uint32_t kind : {0u, 10u, 100u, 105u, 0xffffffffu}) {
        (*bytes)[0] = uint8_t(kind);
        (*bytes)[1] = uint8_t(kind >> 8);
        (*bytes)[2] = uint8_t(kind >> 16);
        (*bytes)[3] = uint8_t(kind >> 24);
        EXPECT_FALSE(ReadWebHostRecord(kind, bytes->data(), bytes->size())) << kind;
    }
    // The writer checks the kind as well: an enum value made by a cast gives no bytes at all.
    show.kind = WebHostKind(55);
    EXPECT_FALSE(WriteWebHostRecord(show));
}

// Tries the URL at exactly its limit, which must pass, and one byte above it, which must not. The
// record that fits is then the base for the damaged copies given to the reader.
TEST(WebHostRecord, FieldsLongerThanTheirLimitAreRefusedOnBothSides) {
    WebHostRecord nav;
    nav.kind = WebHostKind::Navigate;
    nav.request.url = std::string(plat::kWebHostMaxUrl, 'u');
    auto fits = WriteWebHostRecord(nav);
    ASSERT_TRUE(fits);
    nav.request.url.push_back('u');
    EXPECT_FALSE(WriteWebHostRecord(nav));

    // A sender of our own format that ignores the limit: the reader refuses the URL whole.
    std::vector<uint8_t> forged = *fits;
    // The URL's length lies at offset 8, low byte first, and its text starts at offset 12. Raising
    // the length by one and inserting one more character there keeps the record consistent, so
    // only the limit is left to refuse it. Two length bytes are rewritten, which is enough as long
    // as adding one does not carry into the third.
    const uint32_t n = uint32_t(plat::kWebHostMaxUrl + 1);
    forged[8] = uint8_t(n);
    forged[9] = uint8_t(n >> 8);
    forged.insert(forged.begin() + 12, 'u');
    EXPECT_FALSE(ReadWebHostRecord(uintptr_t(WebHostKind::Navigate), forged.data(), forged.size()));

    // A length that runs past the end of the bytes.
    std::vector<uint8_t> past = *fits;
    // Three bytes of 0xff make the length at least 16,777,215, while the text that follows is
    // still only as long as the limit.
    past[8] = past[9] = past[10] = 0xff;
    EXPECT_FALSE(ReadWebHostRecord(uintptr_t(WebHostKind::Navigate), past.data(), past.size()));

    WebHostRecord done;
    done.kind = WebHostKind::DocumentComplete;
    // The links are empty and so take little room; it is their number, one above the limit, that
    // the writer refuses.
    done.links.resize(plat::kWebHostMaxLinks + 1);
    EXPECT_FALSE(WriteWebHostRecord(done));
}

// A document's links as many as a record carries: the first ones in order, the flag set when
// any is left out, and the record within the bus's limit.
TEST(WebHostRecord, ADocumentsLinksAreCutToWhatTheRecordCarries) {
    const std::string text(plat::kWebHostMaxText, 't'), href(plat::kWebHostMaxUrl, 'h');
    struct Case {
        const char* what;
        size_t count;
        plat::WebLink link;
        size_t kept;  // 0: all
    };
    // Counts the links with both fields at full length that fit: each takes its two strings and 8
    // bytes more, and 64 bytes of the record are set aside. The division rounds down, so a link
    // that would fit only in part is not counted.
    const size_t fullLinks = (plat::kWebHostMaxRecord - 64) / (8 + text.size() + href.size());
    const Case cases[] = {
        {"a few short links", 3, {"more", "http://a/#more"}, 0},
        {"the count's limit", plat::kWebHostMaxLinks, {"a", "http://a/"}, 0},
        {"one past the count's limit",
         plat::kWebHostMaxLinks + 1,
         {"a", "http://a/"},
         plat::kWebHostMaxLinks},
        {"long links past the record's limit", plat::kWebHostMaxLinks, {text, href}, fullLinks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebHostRecord done;
        done.kind = WebHostKind::DocumentComplete;
        done.request.url = "http://a/";
        for (size_t i = 0; i < c.count; ++i) done.links.push_back(c.link);
        // Marks the final link, so that the check below can tell whether the end of the list
        // survived. When anything is cut, the last link kept still has its original text.
        done.links[c.count - 1].text = "last";
        // Has to come before the write, because the writer does not shorten a list; it refuses a
        // record that is too long.
        plat::FitDocumentLinks(done);
        const size_t kept = c.kept ? c.kept : c.count;
        EXPECT_EQ(done.links.size(), kept);
        EXPECT_EQ(done.linksCut, c.kept != 0);
        EXPECT_EQ(done.links.back().text == "last", c.kept == 0);
        auto bytes = WriteWebHostRecord(done);
        ASSERT_TRUE(bytes);
        EXPECT_LE(bytes->size(), plat::kWebHostMaxRecord);
        auto back = ReadWebHostRecord(uintptr_t(done.kind), bytes->data(), bytes->size());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->links.size(), kept);
        EXPECT_EQ(back->linksCut, done.linksCut);
    }

    // A link with a field over its limit ends the list there; so does a record too long whole.
    WebHostRecord done;
    done.kind = WebHostKind::DocumentComplete;
    // The middle link's text is one byte too long. The third link is fine but goes as well,
    // leaving one: the list is cut at the bad link, not closed up around it.
    done.links = {{"a", "http://a/"}, {text + "t", "http://b/"}, {"c", "http://c/"}};
    plat::FitDocumentLinks(done);
    EXPECT_EQ(done.links.size(), 1u);
    EXPECT_TRUE(done.linksCut);
    done.links.assign(plat::kWebHostMaxLinks, {text, href});
    EXPECT_FALSE(WriteWebHostRecord(done));
    // The flag is 0 or 1.
    done.links.clear();
    auto bytes = WriteWebHostRecord(done);
    ASSERT_TRUE(bytes);
    // The flag is the record's last byte. It was written as 1, since linksCut is still true from
    // the cut above, and 2 is neither of its two values.
    bytes->back() = 2;
    EXPECT_FALSE(ReadWebHostRecord(uintptr_t(done.kind), bytes->data(), bytes->size()));
}

// What a navigation's headers and flags turn into on the host's request: well-formed lines only,
// so that a caller's text cannot smuggle a field in, then the cache directives of the flags.
TEST(WebHostRecord, HeaderFieldsKeepWellFormedLinesAndAddTheCacheFlags) {
    using Fields = plat::WebHeaderFields;
    struct Case {
        const char* what;
        std::string headers;
        uint32_t flags;
        Fields fields;
    };
    const Case cases[] = {
        {"CR LF and LF lines, spaces trimmed, no end of line at the end",
         "Content-Type: application/x-www-form-urlencoded\r\nX-Qsjp:  7 \nReferer:http://a/",
         0,
         {{"Content-Type", "application/x-www-form-urlencoded"},
          {"X-Qsjp", "7"},
          {"Referer", "http://a/"}}},
        {"empty value kept, blank lines skipped", "\r\nX-Empty:\r\n\r\n", 0, {{"X-Empty", ""}}},
        {"no colon, empty name, a space or GBK in the name",
         "justtext\r\n: v\r\nBad Name: v\r\nX-\xc5\xc5: v\r\nOk: 1\r\n",
         0,
         {{"Ok", "1"}}},
        {"a bare CR inside a value or GBK bytes drop the line",
         "X-Split: a\rInjected: 1\r\nX-Name: \xcb\xa2\xd0\xc2\r\n",
         0,
         {}},
        {"no read from cache",
         "",
         plat::navNoReadFromCache,
         {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}}},
        {"no write to cache, after the caller's own",
         "A: b\r\n",
         plat::navNoWriteToCache,
         {{"A", "b"}, {"Cache-Control", "no-store"}}},
        {"both, history and new window add nothing",
         "",
         plat::navNoReadFromCache | plat::navNoWriteToCache | plat::navNoHistory |
             plat::navOpenInNewWindow,
         {{"Cache-Control", "no-cache, no-store"}, {"Pragma", "no-cache"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::WebRequest request;
        request.headers = c.headers;
        request.flags = c.flags;
        // Compares the whole list in order, so a field too many, a repeated one or a changed order
        // fails as well.
        EXPECT_EQ(plat::WebRequestHeaderFields(request), c.fields);
    }
}

}  // namespace
