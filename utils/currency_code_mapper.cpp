// The culture table behind CurrencyCodeMapper: every region with a currency
// of its own or a shared one, by ISO 3166 code, with the symbol the region
// writes.

#include "utils/currency_code_mapper.h"

#include <array>

namespace ink {

namespace {

// One row per region: region code, currency code, symbol. Rows are sorted by region code, and the
// order matters beyond tidiness, because SymbolsByCode takes a currency's symbol from the first
// row that holds it. USD is written "$" in some rows and "US$" in others; the AS row comes first,
// so USD maps to "$". Putting the FM row ahead of it would change that to "US$". A currency code
// may repeat, as EUR does, and so may a symbol: "$" stands for many currencies, so a symbol cannot
// be turned back into a code.
constexpr CurrencyCodeMapper::Region kRegions[] = {
    {"AD", "EUR", "€"},     {"AE", "AED", "د.إ."},  {"AF", "AFN", "؋"},     {"AG", "XCD", "EC$"},
    {"AL", "ALL", "Lekë"},  {"AM", "AMD", "֏"},     {"AO", "AOA", "Kz"},    {"AR", "ARS", "$"},
    {"AS", "USD", "$"},     {"AT", "EUR", "€"},     {"AU", "AUD", "$"},     {"AW", "AWG", "Afl."},
    {"AZ", "AZN", "₼"},     {"BA", "BAM", "KM"},    {"BB", "BBD", "$"},     {"BD", "BDT", "৳"},
    {"BE", "EUR", "€"},     {"BF", "XOF", "F CFA"}, {"BG", "BGN", "лв."},   {"BH", "BHD", "د.ب."},
    {"BI", "BIF", "FBu"},   {"BJ", "XOF", "F CFA"}, {"BM", "BMD", "$"},     {"BN", "BND", "$"},
    {"BO", "BOB", "Bs"},    {"BR", "BRL", "R$"},    {"BS", "BSD", "$"},     {"BT", "BTN", "Nu."},
    {"BW", "BWP", "P"},     {"BY", "BYN", "Br"},    {"BZ", "BZD", "$"},     {"CA", "CAD", "$"},
    {"CD", "CDF", "FC"},    {"CF", "XAF", "FCFA"},  {"CG", "XAF", "FCFA"},  {"CH", "CHF", "CHF"},
    {"CI", "XOF", "F CFA"}, {"CL", "CLP", "$"},     {"CM", "XAF", "FCFA"},  {"CN", "CNY", "¥"},
    {"CO", "COP", "$"},     {"CR", "CRC", "₡"},     {"CU", "CUP", "$"},     {"CV", "CVE", "Esc."},
    {"CW", "ANG", "NAf."},  {"CY", "EUR", "€"},     {"CZ", "CZK", "Kč"},    {"DE", "EUR", "€"},
    {"DJ", "DJF", "Fdj"},   {"DK", "DKK", "kr."},   {"DM", "XCD", "EC$"},   {"DO", "DOP", "RD$"},
    {"DZ", "DZD", "د.ج."},  {"EC", "USD", "$"},     {"EE", "EUR", "€"},     {"EG", "EGP", "ج.م."},
    {"ER", "ERN", "Nfk"},   {"ES", "EUR", "€"},     {"ET", "ETB", "Br"},    {"FI", "EUR", "€"},
    {"FJ", "FJD", "$"},     {"FM", "USD", "US$"},   {"FR", "EUR", "€"},     {"GA", "XAF", "FCFA"},
    {"GB", "GBP", "£"},     {"GD", "XCD", "EC$"},   {"GE", "GEL", "₾"},     {"GH", "GHS", "GH₵"},
    {"GI", "GIP", "£"},     {"GM", "GMD", "D"},     {"GN", "GNF", "FG"},    {"GQ", "XAF", "FCFA"},
    {"GR", "EUR", "€"},     {"GT", "GTQ", "Q"},     {"GU", "USD", "$"},     {"GW", "XOF", "F CFA"},
    {"GY", "GYD", "$"},     {"HK", "HKD", "HK$"},   {"HN", "HNL", "L"},     {"HR", "EUR", "€"},
    {"HT", "HTG", "G"},     {"HU", "HUF", "Ft"},    {"ID", "IDR", "Rp"},    {"IE", "EUR", "€"},
    {"IL", "ILS", "₪"},     {"IN", "INR", "₹"},     {"IQ", "IQD", "د.ع."},  {"IR", "IRR", "ریال"},
    {"IS", "ISK", "kr"},    {"IT", "EUR", "€"},     {"JM", "JMD", "$"},     {"JO", "JOD", "د.أ."},
    {"JP", "JPY", "¥"},     {"KE", "KES", "Ksh"},   {"KG", "KGS", "сом"},   {"KH", "KHR", "៛"},
    {"KI", "AUD", "$"},     {"KM", "KMF", "CF"},    {"KN", "XCD", "EC$"},   {"KP", "KPW", "₩"},
    {"KR", "KRW", "₩"},     {"KW", "KWD", "د.ك."},  {"KY", "KYD", "$"},     {"KZ", "KZT", "₸"},
    {"LA", "LAK", "₭"},     {"LB", "LBP", "ل.ل."},  {"LC", "XCD", "EC$"},   {"LI", "CHF", "CHF"},
    {"LK", "LKR", "රු."},   {"LR", "LRD", "$"},     {"LS", "LSL", "L"},     {"LT", "EUR", "€"},
    {"LU", "EUR", "€"},     {"LV", "EUR", "€"},     {"LY", "LYD", "د.ل."},  {"MA", "MAD", "د.م."},
    {"MC", "EUR", "€"},     {"MD", "MDL", "L"},     {"ME", "EUR", "€"},     {"MG", "MGA", "Ar"},
    {"MH", "USD", "$"},     {"MK", "MKD", "ден."},  {"ML", "XOF", "F CFA"}, {"MM", "MMK", "K"},
    {"MN", "MNT", "₮"},     {"MO", "MOP", "MOP$"},  {"MR", "MRU", "UM"},    {"MT", "EUR", "€"},
    {"MU", "MUR", "Rs"},    {"MV", "MVR", "ރ."},    {"MW", "MWK", "MK"},    {"MX", "MXN", "$"},
    {"MY", "MYR", "RM"},    {"MZ", "MZN", "MTn"},   {"NA", "NAD", "$"},     {"NE", "XOF", "F CFA"},
    {"NG", "NGN", "₦"},     {"NI", "NIO", "C$"},    {"NL", "EUR", "€"},     {"NO", "NOK", "kr"},
    {"NP", "NPR", "रु"},     {"NR", "AUD", "$"},     {"NZ", "NZD", "$"},     {"OM", "OMR", "ر.ع."},
    {"PA", "PAB", "B/."},   {"PE", "PEN", "S/"},    {"PG", "PGK", "K"},     {"PH", "PHP", "₱"},
    {"PK", "PKR", "Rs"},    {"PL", "PLN", "zł"},    {"PR", "USD", "$"},     {"PS", "ILS", "₪"},
    {"PT", "EUR", "€"},     {"PW", "USD", "US$"},   {"PY", "PYG", "₲"},     {"QA", "QAR", "ر.ق."},
    {"RO", "RON", "RON"},   {"RS", "RSD", "дин."},  {"RU", "RUB", "₽"},     {"RW", "RWF", "RF"},
    {"SA", "SAR", "ر.س."},  {"SB", "SBD", "$"},     {"SC", "SCR", "SR"},    {"SD", "SDG", "ج.س."},
    {"SE", "SEK", "kr"},    {"SG", "SGD", "$"},     {"SI", "EUR", "€"},     {"SK", "EUR", "€"},
    {"SL", "SLE", "Le"},    {"SM", "EUR", "€"},     {"SN", "XOF", "F CFA"}, {"SO", "SOS", "S"},
    {"SR", "SRD", "$"},     {"SS", "SSP", "£"},     {"ST", "STN", "Db"},    {"SV", "USD", "$"},
    {"SY", "SYP", "ل.س."},  {"SZ", "SZL", "E"},     {"TD", "XAF", "FCFA"},  {"TG", "XOF", "F CFA"},
    {"TH", "THB", "฿"},     {"TJ", "TJS", "смн"},   {"TL", "USD", "US$"},   {"TM", "TMT", "TMT"},
    {"TN", "TND", "د.ت."},  {"TO", "TOP", "T$"},    {"TR", "TRY", "₺"},     {"TT", "TTD", "$"},
    {"TV", "AUD", "$"},     {"TW", "TWD", "NT$"},   {"TZ", "TZS", "TSh"},   {"UA", "UAH", "₴"},
    {"UG", "UGX", "USh"},   {"US", "USD", "$"},     {"UY", "UYU", "$"},     {"UZ", "UZS", "soʻm"},
    {"VA", "EUR", "€"},     {"VC", "XCD", "EC$"},   {"VE", "VES", "Bs.S"},  {"VN", "VND", "₫"},
    {"VU", "VUV", "VT"},    {"WS", "WST", "WS$"},   {"XK", "EUR", "€"},     {"YE", "YER", "ر.ي."},
    {"ZA", "ZAR", "R"},     {"ZM", "ZMW", "K"},     {"ZW", "USD", "US$"},
};

}  // namespace

// The span views the constant table itself, without copying, so it stays valid for the whole run.
// It yields every region in table order, including those that share a currency, unlike the map
// below, which has one entry per currency.
std::span<const CurrencyCodeMapper::Region> CurrencyCodeMapper::Regions() { return kRegions; }

// Maps each currency code to one symbol. The transparent comparator std::less<> lets find() take a
// string_view directly, without building a temporary std::string for each lookup.
const std::map<std::string, std::string, std::less<>>& CurrencyCodeMapper::SymbolsByCode() {
  // Built by the lambda on the first call and then reused. Initialisation of a local static is
  // thread-safe, and the map is const afterwards, so concurrent readers need no lock and the
  // returned reference stays valid until static objects are destroyed at exit.
  static const std::map<std::string, std::string, std::less<>> table = [] {
    std::map<std::string, std::string, std::less<>> t;
    // emplace leaves an existing key alone, whereas assigning through operator[] would let the
    // last row win: USD would then end as "US$", from the ZW row, instead of "$".
    for (const Region& r : kRegions) t.emplace(std::string(r.code), std::string(r.symbol));  // keeps the first
    return t;
  }();
  return table;
}

// Looks up an exact, case-sensitive currency code: "JPY" gives "¥", while "jpy" or a region code
// such as "JP" finds nothing. The result is a copy the caller owns.
std::string CurrencyCodeMapper::GetSymbol(std::string_view code) {
  const auto& table = SymbolsByCode();
  auto it = table.find(code);
  // An unknown code answers an empty string and not an error. Since no row has an empty symbol, a
  // caller can take an empty result to mean that the code is not in the table, and fall back to
  // showing the code itself.
  return it == table.end() ? std::string() : it->second;
}

}  // namespace ink
