#include <velmara/Uri.h>

#include <gtest/gtest.h>

#include <velmara/Exception.h>

namespace Velmara {
namespace {

struct Row {
    char const* rule;
    std::string uri, host;
};
class UriHostname : public testing::TestWithParam<Row> {};

TEST_P(UriHostname, IsWhatABrowserReaches)
{
    HostName const host = Uri(GetParam().uri).hostname();
    EXPECT_EQ(GetParam().host, host.asString());
    EXPECT_EQ(GetParam().host.empty(), host.isNull());
}

TEST_P(UriHostname, ReadAgainGivesItself)
{
    std::string const host = Uri(GetParam().uri).hostname().asString();
    EXPECT_EQ(host, Uri("http://" + host).hostname().asString());
}

auto const byRule = [](auto const& row) { return std::string(row.param.rule); };

INSTANTIATE_TEST_SUITE_P(
    Structure, UriHostname,
    testing::Values(Row{"PlainHost", "http://a.example/", "a.example"}, Row{"NoPath", "http://a.example", "a.example"},
                    Row{"QueryEndsTheHost", "http://a.example?x.example", "a.example"},
                    Row{"FragmentEndsTheHost", "http://a.example#@b.example/", "a.example"},
                    Row{"UpperCaseIsFolded", "HTTP://A.EXAMPLE/", "a.example"},
                    Row{"PortIsLeftOut", "http://a.example:8080/", "a.example"},
                    Row{"EmptyPortIsLeftOut", "http://a.example:/", "a.example"},
                    Row{"BadPortHidesNothing", "http://a.example:99999999/", "a.example"},
                    Row{"PortOfWordsHidesNothing", "http://a.example:b.example/", "a.example"},
                    Row{"UserInformationIsSkipped", "http://user:pass@a.example/", "a.example"},
                    Row{"FakeHostAsUser", "http://bank.example@a.example/", "a.example"},
                    Row{"FakeHostAndPathAsUser", "http://bank.example%2Flogin@a.example/", "a.example"},
                    Row{"LastAtEndsTheUser", "http://a@b@c.example/", "c.example"},
                    Row{"AtBehindTheHostIsPath", "http://a.example/@b.example", "a.example"},
                    Row{"AtInTheQueryIsQuery", "http://a.example?@b.example", "a.example"},
                    Row{"EscapedAtIsNoAt", "http://a%40b.example/", ""},
                    Row{"BackSlashesAreSlashes", "http:\\\\a.example\\x", "a.example"},
                    Row{"BackSlashEndsTheHost", "http://a.example\\@b.example/", "a.example"},
                    Row{"OneSlash", "http:/a.example/", "a.example"}, Row{"NoSlash", "http:a.example/", "a.example"},
                    Row{"ManySlashes", "http://///a.example/", "a.example"},
                    Row{"MixedSlashes", "https:/\\/\\a.example/", "a.example"},
                    Row{"NestedUriBelongsToThePath", "http://a.example/http://b.example/", "a.example"},
                    Row{"SchemeAsHost", "https:http://a.example/", "http"}, Row{"NoHost", "http://", ""},
                    Row{"NoHostBehindAUser", "http://user@/", ""},
                    Row{"OtherWebSchemes", "wss://a.example/", "a.example"},
                    Row{"FtpToo", "ftp:a.example", "a.example"}),
    byRule);

INSTANTIATE_TEST_SUITE_P(Disguises, UriHostname,
                         testing::Values(Row{"TabsAreAbsent", "h\tttp:/\t/a.ex\tample/", "a.example"},
                                         Row{"LineEndsAreAbsent", "http://a.\r\nexample/", "a.example"},
                                         Row{"ControlsAreAbsent",
                                             "\x01http://a.\x02"
                                             "ex\x7f"
                                             "ample/",
                                             "a.example"},
                                         Row{"NulIsAbsent", std::string("http://a.\0example/", 18), "a.example"},
                                         Row{"BlanksAroundAreAbsent", "  http://a.example  ", "a.example"},
                                         Row{"BlankInTheHostReachesNothing", "http://a b.example/", ""},
                                         Row{"EscapedHost", "http://%61%2e%65xample/", "a.example"},
                                         Row{"EscapedSlashIsNoSlash", "http://a.example%2Fb.example/", ""},
                                         Row{"EscapedPortIsNoPort", "http://a.example%3A80/", ""},
                                         Row{"EscapedControlReachesNothing", "http://a.%00example/", ""},
                                         Row{"EscapedDeleteReachesNothing", "http://a%7f.example/", ""},
                                         Row{"DoubleEscapeReachesNothing", "http://%2561.example/", ""},
                                         Row{"BrokenEscapeReachesNothing", "http://a%2.example/", ""},
                                         Row{"DotAtTheEndIsDropped", "http://a.example./", "a.example"},
                                         Row{"DotsAtTheEndAreDropped", "http://a.example...:80/", "a.example"},
                                         Row{"OnlyDotsReachNothing", "http://.../", ""},
                                         Row{"EmptyLabelsStay", "http://a..example/", "a..example"},
                                         Row{"UnderscoreIsAllowed", "http://_a.b_c.example/", "_a.b_c.example"},
                                         Row{"HyphensAreAllowed", "http://-a-.a--b.example/", "-a-.a--b.example"},
                                         Row{"AngleReachesNothing", "http://a<b.example/", ""},
                                         Row{"LongestName", "http://" + std::string(245, 'a') + ".example/",
                                             std::string(245, 'a') + ".example"},
                                         Row{"TooLongName", "http://" + std::string(246, 'a') + ".example/", ""},
                                         Row{"DotDoesNotCountForTheLength",
                                             "http://" + std::string(245, 'a') + ".example./",
                                             std::string(245, 'a') + ".example"}),
                         byRule);

INSTANTIATE_TEST_SUITE_P(
    Numbers, UriHostname,
    testing::Values(
        Row{"FourParts", "http://192.0.2.1/", "192.0.2.1"}, Row{"OneNumber", "http://3221225985/", "192.0.2.1"},
        Row{"Hexadecimal", "http://0xC0000201/", "192.0.2.1"},
        Row{"HexadecimalParts", "http://0xc0.0X0.0x2.0x1/", "192.0.2.1"},
        Row{"HexadecimalWithZeros", "http://0x00000c0.0.2.1/", "192.0.2.1"},
        Row{"Octal", "http://0300.0.02.01/", "192.0.2.1"}, Row{"OctalNumber", "http://030000001001/", "192.0.2.1"},
        Row{"TwoParts", "http://192.513/", "192.0.2.1"}, Row{"ThreeParts", "http://192.0.513/", "192.0.2.1"},
        Row{"MixedBases", "http://0xc0.0.01001/", "192.0.2.1"},
        Row{"EmptyHexadecimalIsZero", "http://0xc0.0x.2.1/", "192.0.2.1"}, Row{"ZeroAlone", "http://0x/", "0.0.0.0"},
        Row{"DotAtTheEnd", "http://192.0.2.1./", "192.0.2.1"}, Row{"Escaped", "http://%31%39%32.0.2.1/", "192.0.2.1"},
        Row{"FullWidthDigits", "http://\xef\xbc\x91\xef\xbc\x99\xef\xbc\x92.0.2.1/", "192.0.2.1"},
        Row{"UserInFront", "http://bank.example@3221225985/", "192.0.2.1"}, Row{"TooLarge", "http://4294967296/", ""},
        Row{"PartTooLarge", "http://256.0.2.1/", ""}, Row{"LastPartTooLarge", "http://192.0.2.256/", ""},
        Row{"FiveParts", "http://1.192.0.2.1/", ""}, Row{"NoOctalDigit", "http://192.0.2.08/", ""},
        Row{"EndsInANumber", "http://a.example.1/", ""}, Row{"EndsInHexadecimal", "http://a.example.0xff/", ""},
        Row{"NumberInFrontIsAName", "http://1.example/", "1.example"},
        Row{"HexadecimalMarkWithinAPart", "http://10x.1/", ""}, Row{"HexadecimalLookAlike", "http://a.0xg/", "a.0xg"},
        Row{"IPv6", "http://[2001:DB8:0:0::1]:80/", "[2001:db8::1]"},
        Row{"IPv6Mapped", "http://[::ffff:192.0.2.1]/", "[::ffff:192.0.2.1]"},
        Row{"IPv6WithAZone", "http://[fe80::1%25lo]/", ""}, Row{"IPv6Unclosed", "http://[::1/", ""},
        Row{"IPv6WithATail", "http://[::1]a.example/", ""}, Row{"IPv4InBrackets", "http://[192.0.2.1]/", ""}),
    byRule);

INSTANTIATE_TEST_SUITE_P(International, UriHostname,
                         testing::Values(Row{"ToAscii",
                                             "http://b\xc3\xbc"
                                             "cher.example/",
                                             "xn--bcher-kva.example"},
                                         Row{"CaseIsFolded",
                                             "http://B\xc3\x9c"
                                             "CHER.example/",
                                             "xn--bcher-kva.example"},
                                         Row{"Decomposed",
                                             "http://bu\xcc\x88"
                                             "cher.example/",
                                             "xn--bcher-kva.example"},
                                         Row{"EscapedUtf8", "http://b%C3%BCcher.example/", "xn--bcher-kva.example"},
                                         Row{"AsciiFormStays", "http://XN--BCHER-KVA.example/",
                                             "xn--bcher-kva.example"},
                                         Row{"SharpSStays",
                                             "http://stra\xc3\x9f"
                                             "e.example/",
                                             "xn--strae-oqa.example"},
                                         Row{"IdeographicFullStopIsADot",
                                             "http://a\xe3\x80\x82"
                                             "example/",
                                             "a.example"},
                                         Row{"FullWidthLettersAreLetters", "http://\xef\xbd\x81.example/", "a.example"},
                                         Row{"FullWidthSlashReachesNothing",
                                             "http://a.example\xef\xbc\x8f"
                                             "b.example/",
                                             ""},
                                         Row{"SoftHyphenIsInvisible",
                                             "http://a.ex\xc2\xad"
                                             "ample/",
                                             "a.example"},
                                         Row{"ZeroWidthSpaceIsInvisible",
                                             "http://a.ex\xe2\x80\x8b"
                                             "ample/",
                                             "a.example"},
                                         Row{"NoUtf8ReachesNothing",
                                             "http://b\xfc"
                                             "cher.example/",
                                             ""},
                                         Row{"BadPunycodeReachesNothing", "http://xn--\x61\x2d\x2d\x2d.example/", ""}),
                         byRule);

INSTANTIATE_TEST_SUITE_P(
    Schemes, UriHostname,
    testing::Values(Row{"MailDomain", "mailto:b@c.example", "c.example"},
                    Row{"MailDomainAheadOfTheQuery", "MAILTO:b@C.example?subject=x@d.example", "c.example"},
                    Row{"MailEscapes", "mailto:b%40c.example", "c.example"},
                    Row{"MailFirstDomainOfSome", "mailto:b,c@d.example,e@f.example", "d.example"},
                    Row{"MailQuotedLocalPart", "mailto:%22a@b%22@c.example", "c.example"},
                    Row{"MailToField", "mailto:?subject=x&To=b@c.example", "c.example"},
                    Row{"MailInternational",
                        "mailto:b@b\xc3\xbc"
                        "cher.example",
                        "xn--bcher-kva.example"},
                    Row{"MailLiteral", "mailto:b@[192.0.2.1]", "192.0.2.1"},
                    Row{"MailLiteralOfSix", "mailto:b@[IPv6:2001:db8::1]", "[2001:db8::1]"},
                    Row{"MailLiteralUnclosed", "mailto:b@[192.0.2.1", ""},
                    Row{"MailDomainOfOneLetter", "mailto:b@c", "c"}, Row{"MailWithoutADomain", "mailto:b", ""},
                    Row{"MailWithNothing", "mailto:", ""}, Row{"MailQueryOfNothing", "mailto:?", ""},
                    Row{"LocalFile", "file:///etc/passwd", ""},
                    Row{"FileOfAHost", "file://a.example/share", "a.example"},
                    Row{"NetworkShare", "file:////a.example/share", "a.example"},
                    Row{"NetworkShareWithBackSlashes", "file:\\\\\\\\a.example\\share", "a.example"},
                    Row{"LocalFileWithOneSlash", "file:/etc/passwd", ""}, Row{"DriveIsNoHost", "file://C:/x", ""},
                    Row{"DriveWithABarIsNoHost", "file://c|/x", ""}, Row{"TwoLettersAreAHost", "file://ab/x", "ab"},
                    Row{"ADigitIsNoDrive", "file://7a/x", "7a"},
                    Row{"OtherSchemeWithSlashes", "irc://a.example/room", "a.example"},
                    Row{"OtherSchemeWithAnEmptyHost", "irc:///a.example", ""},
                    Row{"OtherSchemeWithOneSlash", "irc:/a.example", ""}, Row{"SchemeWithoutAHost", "tel:+123", ""},
                    Row{"ContentId", "cid:part1@a.example", ""}, Row{"Script", "javascript:alert('a.example')", ""}),
    byRule);

TEST(Uri, KeepsItsTextAndFoldsItsScheme)
{
    Uri const uri(" HtTp://A.example/X ");
    EXPECT_EQ(" HtTp://A.example/X ", uri.asString());
    EXPECT_EQ("http", uri.scheme());
    EXPECT_EQ("svn+ssh", Uri("svn+ssh://a.example/").scheme());
}

TEST(Uri, WithoutASchemeIsAnException)
{
    for (char const* text : {"", ":", "//a.example", "a.example", "a.example/x:y", "1http://a.example",
                             "ht tp://a.example", "http%3A//a.example", "\xc3\xa4:x", "-a:x"}) {
        try {
            Uri uri((std::string(text)));
            FAIL() << text;
        } catch (Exception const& e) {
            EXPECT_EQ(5, e.code());
            EXPECT_EQ("Uri", e.message());
            EXPECT_EQ(text, e.stringParameter());
        }
    }
}

TEST(Uri, EqualMeansTheSameText)
{
    EXPECT_TRUE(Uri("http://a.example") == Uri("http://a.example"));
    EXPECT_TRUE(Uri("http://a.example") != Uri("http://A.example"));
}

TEST(Uri, InvisibleCharactersWithoutEndHideNoHost)
{
    std::string padded = "http://a.ex";
    for (int i = 0; i < 5000; ++i) padded += "\xc2\xad";
    EXPECT_EQ("a.example", Uri(padded + "ample/").hostname().asString());
}

TEST(Uri, AHostOfAnyLengthIsReadQuickly)
{
    std::string umlauts, dots;
    for (int i = 0; i < 300000; ++i) {
        umlauts += "\xc3\xa4.";
        dots += "xn--4ca.";
    }
    EXPECT_TRUE(Uri("http://" + umlauts).hostname().isNull());
    EXPECT_TRUE(Uri("http://" + dots).hostname().isNull());
    EXPECT_TRUE(Uri("http://" + std::string(1000000, 'a')).hostname().isNull());
}

std::list<std::string> textsOf(UriContainer const& container, unsigned long id)
{
    std::list<std::string> texts;
    for (Uri const& uri : container.hrefs(id)) texts.push_back(uri.asString());
    return texts;
}

using Texts = std::list<std::string>;

TEST(UriContainer, KeepsUrisInOrderUnderTheCurrentIdentifier)
{
    UriContainer container;
    container.add(Uri("b:1"), false);
    container.add(Uri("a:1"), false);
    EXPECT_EQ(0u, container.currentId());
    container.currentId(7);
    EXPECT_EQ(7u, container.currentId());
    container.add(Uri("c:1"), false);
    EXPECT_EQ((Texts{"b:1", "a:1"}), textsOf(container, 0));
    EXPECT_EQ(Texts{"c:1"}, textsOf(container, 7));
    EXPECT_EQ(Texts(), textsOf(container, 8));
}

TEST(UriContainer, TheFlagDropsWhatTheIdentifierAlreadyHas)
{
    UriContainer container;
    container.add(Uri("a:1"), false);
    container.add(Uri("a:1"), true);
    container.add(Uri("a:1"), false);
    EXPECT_EQ((Texts{"a:1", "a:1"}), textsOf(container, 0));
    container.currentId(1);
    container.add(Uri("a:1"), true);
    EXPECT_EQ(Texts{"a:1"}, textsOf(container, 1));
}

TEST(UriContainer, ACopyGoesOnByItself)
{
    UriContainer container;
    container.add(Uri("a:1"), true);
    UriContainer copy(container);
    copy.add(Uri("a:1"), true);
    copy.add(Uri("a:2"), true);
    EXPECT_EQ(Texts{"a:1"}, textsOf(container, 0));
    EXPECT_EQ((Texts{"a:1", "a:2"}), textsOf(copy, 0));
}

} // namespace
} // namespace Velmara
