/*
 * Runs the scripts that the shell puts into its pages in a bare JavaScriptCore context, with small
 * models of the document, window and style sheets in place of a web view. A test evaluates its
 * model first, then the shell's script or expression, and reads the outcome back as text. That
 * order matters, because the scripts use globals which the model creates. Contexts come from
 * new_context and keep their globals apart, although they share one virtual machine.
 */
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include "shell/download_report.hpp"
#include "shell/page_script.hpp"
#include "support/json.hpp"

using namespace tolvane;

namespace {

// Just enough of the CSS object model for the page-size reader.
constexpr const char* css_model = R"js(
  const mediaList = (text) => {
    const items = text ? text.split(",") : [];
    return { length: items.length, item: (i) => items[i] };
  };
  class CSSPageRule {
    constructor(selectorText, size, cssText = "") {
      this.selectorText = selectorText;
      this.style = { getPropertyValue: (name) => (name === "size" ? size : "") };
      this.cssText = cssText;
    }
  }
  class CSSMediaRule {
    constructor(media, rules) { this.media = mediaList(media); this.cssRules = rules; }
  }
  class CSSImportRule {
    constructor(media, styleSheet) { this.media = mediaList(media); this.styleSheet = styleSheet; }
  }
  const page = (size, selector = "") => new CSSPageRule(selector, size);
  const sheet = (media, rules, disabled = false) => ({ media: mediaList(media), cssRules: rules, disabled });
  var document = { styleSheets: [] };
)js";

// One virtual machine for the whole run: destroying JavaScriptCore's VM calls into the
// program's copy of a libstdc++ helper, which UBSan's vptr check cannot follow.
JSCContext* new_context() {
  // Created on the first call and never released, so it outlives each context made from it.
  static JSCVirtualMachine* const machine = jsc_virtual_machine_new();
  return jsc_context_new_with_virtual_machine(machine);
}

// Holds millimetres. Equality is exact, which works because page_size_for rounds to hundredths
// before it returns.
struct PageSize {
  double width;
  double height;
  bool operator==(const PageSize&) const = default;
};

// Lets a failed comparison print `200 x 90` instead of raw bytes. It has to stay in the type's own
// namespace for GoogleTest to find it.
std::ostream& operator<<(std::ostream& out, const PageSize& size) {
  return out << size.width << " x " << size.height;
}

// Takes the style sheets as JavaScript source, assigns them to the model's document and evaluates
// the shell's page-size expression against them. The context must already hold css_model.
PageSize page_size_for(JSCContext* context, const std::string& sheets) {
  g_object_unref(jsc_context_evaluate(context, ("document.styleSheets = " + sheets + ";").c_str(), -1));
  // The result crosses into C++ as JSON text, which saves reading the object property by property.
  const std::string expression = "JSON.stringify(" + shell::page_size_expression() + ")";
  JSCValue* value = jsc_context_evaluate(context, expression.c_str(), -1);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    ADD_FAILURE() << jsc_exception_get_message(exception);
    // An exception stays on the context until it is cleared, and would otherwise be reported again
    // for the following cases.
    jsc_context_clear_exception(context);
  }
  gchar* text = jsc_value_to_string(value);
  auto json = support::parse_json(text);
  g_free(text);
  g_object_unref(value);
  // Text that is not JSON gives 0 x 0, which no case expects, so the comparison fails and names
  // the sheets.
  if (!json) return {0, 0};
  // Unit conversion leaves small remainders: 793.7008px is 793.7008 / 96 * 25.4, or about
  // 210.000003 mm, and has to equal 210.
  auto round = [](double mm) { return std::round(mm * 100) / 100; };
  return {round((*json)["widthMm"].get<double>()), round((*json)["heightMm"].get<double>())};
}

}  // namespace

TEST(PageSizeReader, TakesTheLastPrintPageSizeOrA4) {
  struct Case {
    std::string sheets;
    PageSize expected;
  };
  const PageSize a4{210, 297};
  // The last rule that applies wins: a print block in a second sheet replaces 200 x 90 with 150 x
  // 80, and a closing `auto` returns to A4. One length stands for both sides, so `100mm` gives 100
  // x 100, and `landscape` swaps the sides of a named size, so A4 becomes 297 x 210.
  const std::vector<Case> cases{
      {"[]", a4},
      {R"s([sheet("", [page("200mm 90mm")])])s", {200, 90}},
      {R"s([sheet("print", [page("A4 landscape")])])s", {297, 210}},
      {R"s([sheet("", [page("landscape letter")])])s", {279.4, 215.9}},
      {R"s([sheet("", [page("8.5in 11in")])])s", {215.9, 279.4}},
      {R"s([sheet("", [page("100mm")])])s", {100, 100}},
      {R"s([sheet("", [page("21cm 793.7008px")])])s", {210, 210}},
      {R"s([sheet("", [page("200mm 90mm")]), sheet("", [new CSSMediaRule("print", [page("150mm 80mm")])])])s", {150, 80}},
      {R"s([sheet("", [page("200mm 90mm"), page("auto")])])s", a4},
      // rules that do not apply to print, and sizes that do not parse, change nothing
      {R"s([sheet("", [page("200mm 90mm"), new CSSMediaRule("screen", [page("10mm 10mm")])])])s", {200, 90}},
      {R"s([sheet("", [page("200mm 90mm")]), sheet("screen", [page("10mm 10mm")])])s", {200, 90}},
      {R"s([sheet("", [page("200mm 90mm")]), sheet("", [page("10mm 10mm")], true)])s", {200, 90}},
      {R"s([sheet("", [page("200mm 90mm"), page("10mm 10mm", ":first")])])s", {200, 90}},
      {R"s([sheet("", [page("200mm 90mm"), page("10furlongs 5mm"), page("A4 90mm"), page("-5mm 5mm")])])s", {200, 90}},
      {R"s([sheet("", [new CSSMediaRule("all", [new CSSMediaRule("print and (orientation: landscape)", [page("120mm 60mm")])])])])s",
       {120, 60}},
      {R"s([sheet("", [new CSSImportRule("print", sheet("", [page("b5")]))])])s", {176, 250}},
      // an engine that keeps the descriptor only in the rule's text
      {R"s([sheet("", [new CSSPageRule("", "", "@page { size: 120mm 60mm; margin: 0 }")])])s", {120, 60}},
      // a sheet whose rules cannot be read is skipped
      {R"s([{ media: mediaList(""), get cssRules() { throw new Error("cross-origin"); } }, sheet("", [page("a5")])])s",
       {148, 210}},
  };
  JSCContext* context = new_context();
  // One model serves the whole table, since each case overwrites document.styleSheets. The
  // evaluated value is owned by the caller, hence the unref around the call.
  g_object_unref(jsc_context_evaluate(context, css_model, -1));
  for (const auto& c : cases) EXPECT_EQ(page_size_for(context, c.sheets), c.expected) << c.sheets;
  g_object_unref(context);
}

TEST(PageSizeReader, TakesTheActiveDecksOwnPaperAheadOfThePageRules) {
  // Elements as attribute maps, found by a selector of [name] and [name="value"] parts.
  constexpr const char* dom_model = R"js(
    var elements = [];
    document.querySelector = (selector) => {
      const parts = [...selector.matchAll(/\[([\w-]+)(?:="([^"]*)")?\]/g)];
      const found = elements.find((attributes) =>
        parts.every(([, name, value]) => name in attributes && (value === undefined || attributes[name] === value)));
      return found ? { getAttribute: (name) => (name in found ? found[name] : null) } : null;
    };
  )js";
  struct Case {
    std::string elements;
    PageSize expected;
  };
  // The same sheet serves all the cases, so a result of 200 x 90 means that no deck's paper was
  // used and the page rules decided.
  const std::string sheets = R"s([sheet("", [page("200mm 90mm")])])s";
  // In the last case the inactive deck comes first, so 100 x 50 shows that the active one is
  // searched for and not simply the first with a size.
  const std::vector<Case> cases{
      {"[]", {200, 90}},
      {R"s([{ "data-print-active": "true", "data-page-size": "148.17mm 62.97mm" }])s", {148.17, 62.97}},
      {R"s([{ "data-print-active": "true", "data-page-size": "A5 landscape" }])s", {210, 148}},
      // a deck not printing now, or one whose paper does not parse, leaves it to the rules
      {R"s([{ "data-print-active": "false", "data-page-size": "148mm 63mm" }])s", {200, 90}},
      {R"s([{ "data-print-active": "true", "data-page-size": "10furlongs 5mm" }])s", {200, 90}},
      {R"s([{ "data-print-active": "true" }])s", {200, 90}},
      {R"s([{ "data-print-active": "false", "data-page-size": "148mm 63mm" },
             { "data-print-active": "true", "data-page-size": "100mm 50mm" }])s",
       {100, 50}},
  };
  JSCContext* context = new_context();
  g_object_unref(jsc_context_evaluate(context, css_model, -1));
  // Has to follow css_model, which creates the `document` that querySelector is attached to here.
  g_object_unref(jsc_context_evaluate(context, dom_model, -1));
  for (const auto& c : cases) {
    g_object_unref(jsc_context_evaluate(context, ("elements = " + c.elements + ";").c_str(), -1));
    EXPECT_EQ(page_size_for(context, sheets), c.expected) << c.elements;
  }
  g_object_unref(context);
}

// Evaluates the code and returns its value as JavaScript would turn it into a string, so undefined
// comes back as `undefined` and a string has no quotes. An exception fails the test without
// stopping it, and is cleared so that a later call does not report it again.
std::string evaluate_to_text(JSCContext* context, const std::string& code) {
  JSCValue* value = jsc_context_evaluate(context, code.c_str(), -1);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    ADD_FAILURE() << jsc_exception_get_message(exception);
    jsc_context_clear_exception(context);
  }
  gchar* text = jsc_value_to_string(value);
  // Copied first, because the text from JavaScriptCore is freed on the next line.
  std::string result = text;
  g_free(text);
  g_object_unref(value);
  return result;
}

TEST(PrintRouteScript, TurnsWindowPrintIntoThePrintCommandOnTheAppsOwnPageOnly) {
  struct Case {
    std::string protocol;
    bool top;
    std::string after_print;  // what the page's print() did
  };
  // The expected text is what print() returned, followed by the messages posted. On the app's own
  // top-level page print() returns undefined and posts one command, with the 200 x 90 taken from
  // the sheet. Under another protocol or inside a frame the original function still answers and
  // nothing is posted.
  const std::vector<Case> cases{
      {"tolvane:", true, R"(undefined [{"command":"plugin:webview|print","args":{"widthMm":200,"heightMm":90}}])"},
      {"http:", true, "original []"},
      {"tolvane:", false, "original []"},
  };
  for (const auto& c : cases) {
    // A fresh context for each case keeps a print() replaced in one case from reaching the next.
    JSCContext* context = new_context();
    g_object_unref(jsc_context_evaluate(context, css_model, -1));
    evaluate_to_text(context, R"js(
      var posted = [];
      var window = {
        location: { protocol: ")js" + c.protocol + R"js(" },
        print: () => "original",
        webkit: { messageHandlers: { tolvane: {
          postMessage: (message) => { posted.push(message); return Promise.resolve({ ok: true, value: null }); },
        } } },
      };
      window.top = )js" + (c.top ? "window" : "{}") + R"js(;
      document.styleSheets = [sheet("print", [page("200mm 90mm")])];
    )js");
    // Runs after the model, because it replaces the print function of the window defined there.
    evaluate_to_text(context, shell::print_route_script());
    EXPECT_EQ(evaluate_to_text(context, "String(window.print()) + ' ' + JSON.stringify(posted)"), c.after_print)
        << c.protocol;
    g_object_unref(context);
  }
}

TEST(FileAcceptScript, RemembersTheAcceptListOfTheFileInputLastClickedAndHandsItOverOnce) {
  JSCContext* context = new_context();
  evaluate_to_text(context, R"js(
    class HTMLInputElement { constructor(type, accept) { this.type = type; this.accept = accept; } }
    var listeners = [];
    var document = { addEventListener: (type, listener, capture) => listeners.push({ type, listener, capture }) };
    var window = { location: { protocol: "tolvane:" } };
    window.top = window;
    var click = (target) => listeners.forEach(({ type, listener }) => type === "click" && listener({ target }));
  )js");
  evaluate_to_text(context, shell::file_accept_script());
  // Reading the list also empties it, so a second read gives an empty string and an old list
  // cannot be applied to a later request.
  const std::string take = shell::take_file_accept_expression();
  // A capturing listener on the document runs before the handlers on the clicked element, so those
  // cannot stop the click from reaching it.
  EXPECT_EQ(evaluate_to_text(context, "JSON.stringify(listeners.map(({ type, capture }) => [type, capture]))"),
            R"([["click",true]])");
  EXPECT_EQ(evaluate_to_text(context, take), "");
  evaluate_to_text(context, R"(click(new HTMLInputElement("file", ".csv,.xlsx")))");
  // Neither click may replace the remembered list: the first target is a text input, and the
  // second says `file` but is not an HTMLInputElement.
  evaluate_to_text(context, R"(click(new HTMLInputElement("text", ".txt")); click({ type: "file", accept: ".png" }))");
  EXPECT_EQ(evaluate_to_text(context, take), ".csv,.xlsx");
  EXPECT_EQ(evaluate_to_text(context, take), "");
  g_object_unref(context);
}

TEST(DownloadEndedScript, RaisesTheEventWithTheDetailIntact) {
  JSCContext* context = new_context();
  evaluate_to_text(context, R"js(
    class CustomEvent { constructor(type, init) { this.type = type; this.detail = init.detail; } }
    var raised = [];
    var window = { dispatchEvent: (event) => raised.push(event) };
  )js");
  // Gathers what could break a script built from text: a double quote, a closing script tag, the
  // line separator U+2028 and a byte that is not valid UTF-8. That last byte cannot survive as it
  // is and is expected back as U+FFFD.
  const std::string message = "Cannot write in /home/o\"ffice</script>\u2028: \xff denied";
  evaluate_to_text(context, shell::download_ended_script("blob:tolvane://localhost/1f2e", "failed", message));
  // The count at the front proves that the event was raised exactly once. The backslash before the
  // quote comes from JSON.stringify, not from the message.
  EXPECT_EQ(evaluate_to_text(context, "raised.length + ' ' + raised[0].type + ' ' + JSON.stringify(raised[0].detail)"),
            "1 marrowbeckfern:download-ended "
            R"({"url":"blob:tolvane://localhost/1f2e","status":"failed","message":"Cannot write in /home/o\"ffice</script>)"
            "\u2028: \ufffd denied\"}");
  g_object_unref(context);
}

TEST(RemoteServiceScript, HandsThePageTheAddressAsGiven) {
  JSCContext* context = new_context();
  evaluate_to_text(context, "var window = {};");
  // The quote and the closing tag would end a carelessly built string literal early. The page has
  // to read back exactly this text, so whatever escaping the script uses must vanish when it is
  // evaluated.
  const std::string url = "http://127.0.0.1:40123/\"</script>";
  evaluate_to_text(context, shell::remote_service_script(url));
  EXPECT_EQ(evaluate_to_text(context, "window.__tolvaneRemoteServiceUrl"), url);
  g_object_unref(context);
}
