// The main window and its web view: the bridge, navigation policy and page script.
#include "shell/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "shell/asset_scheme.hpp"
#include "shell/bridge_message.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/graphics.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_script.hpp"
#include "shell/window_icon.hpp"

namespace tolvane::shell {

namespace {

// What the window's signal handlers share; lives until the event loop ends.
struct ShellState {
  // `settings` and `hooks` are borrowed from run_shell's caller, who must keep them alive until it
  // returns.
  const ShellSettings* settings;
  // Gets the commands that are not plugin commands; they do not pass through the access table.
  CommandHandler handler;
  // Gets the plugin commands that the gate has allowed, except printing. May be empty.
  CommandHandler facilities;
  const TestHooks* hooks;
  // Empty until run_shell has built the window and view; the handlers read it through the shared
  // state.
  CallingWindow main;
};

// A page's pending call. The reply may be settled from any thread; WebKit objects are
// touched and released on the main thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  // Set by the first answer, so later ones are dropped.
  std::atomic<bool> answered{false};
};

// The deleter of the shared reply. The last copy of a responder may go away on a worker thread, so
// the release is sent to the main thread.
void release_on_main_thread(PendingReply* pending) {
  invoke_on_main_thread([pending] {
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
  });
}

// Takes its own references on the reply and its context, because the answer may come long after
// the signal handler has returned. They are held until the last copy of the responder is gone.
Responder make_responder(WebKitScriptMessageReply* reply, JSCContext* context) {
  std::shared_ptr<PendingReply> pending(
      new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))},
      release_on_main_thread);
  return [pending](Result<support::OrderedJson> answer) {
    // The exchange is atomic: if two threads answer together, exactly one sees false and goes on.
    if (pending->answered.exchange(true)) return;
    // The envelope is built on the answering thread, as it is only text. Capturing `pending` keeps
    // the reply alive while the work waits in the queue.
    invoke_on_main_thread([pending, envelope = bridge_envelope(answer)] {
      JSCValue* value = jsc_value_new_from_json(pending->context, envelope.c_str());
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    });
  };
}

// Runs only after the gate has let the command through. Printing is handled here, and everything
// else is offered to the facilities.
void run_plugin_command(ShellState& state, CommandCall& call) {
  if (call.command == webview_print_command) {
    auto paper = decode_paper_size(call.args);
    if (!paper) {
      call.respond(fail(paper.error()));
      return;
    }
    call.respond(support::OrderedJson(nullptr));  // print() returns at once; the dialog follows
    print_web_view(call.window, *paper, state.hooks->print);
    return;
  }
  // True means the facilities took the call and its answer is theirs to give, perhaps later. False
  // leaves it to the error below.
  if (state.facilities && state.facilities(call)) return;
  call.respond(fail("Command " + call.command + " is not available in this application."));
}

// Plugin commands go through the access table first; all others go straight to the application's
// handler, which returns false for a command it does not know.
void route(ShellState& state, CommandCall& call, const std::string& page_url) {
  if (is_plugin_command(call.command)) {
    // The window holds a single web view, so one label serves for both.
    const CallOrigin origin{call.window.label, call.window.label, is_app_url(page_url), page_url};
    if (auto allowed = check_plugin_command(state.settings->gate, call.command, origin); !allowed) {
      call.respond(fail(allowed.error()));
      return;
    }
    run_plugin_command(state, call);
    return;
  }
  if (!state.handler(call)) call.respond(fail(unknown_command_error(call.command)));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  // Made before any check, so that each early return below can still answer the page.
  Responder respond = make_responder(reply, jsc_value_get_context(message));
  const char* uri = webkit_web_view_get_uri(state.main.web_view);
  const std::string page_url = uri ? uri : "";
  // Judged by the address the view shows now. A view without an address gives an empty text and is
  // tested like any other.
  if (!is_app_url(page_url)) {
    respond(fail("The bridge serves only the application's own pages."));
    return TRUE;
  }
  // A message that has no JSON form gives null; the empty text then goes through the decoder
  // instead of a null pointer.
  gchar* json = jsc_value_to_json(message, 0);
  auto request = decode_bridge_message(json ? json : "");
  g_free(json);
  if (!request) {
    respond(fail(request.error()));
    return TRUE;
  }
  CommandCall call{std::move(request->command), std::move(request->args), state.main, std::move(respond)};
  route(state, call, page_url);
  // TRUE tells WebKit the message is handled; the reply may still follow later through the
  // reference the responder holds.
  return TRUE;
}

bool may_navigate_to(std::string_view uri) {
  // Our own pages, and the blob addresses the page makes itself (downloads of generated
  // files). Everything else, dropped files and links included, stays out.
  if (uri.starts_with("blob:")) uri.remove_prefix(5);
  return is_app_url(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Covers links and scripts that ask for a new window, whatever their address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request without an address is treated as empty text, which is neither of the two "about:"
    // pages.
    if (!may_navigate_to(uri ? uri : "")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // FALSE leaves the decision to WebKit's default handling. Allowed navigations and response
  // decisions both end here.
  return FALSE;
}

// Null tells WebKit that no new view is made, so window.open gets no window.
GtkWidget* on_create_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Closing from the page destroys the window, whose "destroy" signal then ends the main loop.
void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// The caller owns the returned context. The context keeps its own reference to the data manager,
// so ours is dropped, and the asset scheme is registered before any page loads from it.
WebKitWebContext* make_web_context(const ShellSettings& settings) {
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", settings.web_data_dir.c_str(), "base-cache-directory", settings.web_cache_dir.c_str(),
      nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  register_asset_scheme(context, settings.assets);
  return context;
}

// Runs in the top frame only, before the page's own scripts, so the page already finds what the
// script installs. The manager holds its own reference.
void add_page_script(WebKitUserContentManager* manager, const std::string& source) {
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

WebKitUserContentManager* make_content_manager(ShellState& state) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  const std::string name(bridge_handler_name);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(), nullptr);
  // The handler's name is the signal's detail, so only messages posted to this handler arrive
  // here. `state` must outlive the manager's signals.
  g_signal_connect(manager, ("script-message-with-reply-received::" + name).c_str(), G_CALLBACK(on_script_message),
                   &state);
  add_page_script(manager, print_route_script());
  add_page_script(manager, file_accept_script());
  if (state.hooks->remote_service_url) add_page_script(manager, remote_service_script(*state.hooks->remote_service_url));
  return manager;
}

GtkWindow* make_window(const WindowSettings& settings) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(settings.width), static_cast<int>(settings.height));
  // One given minimum is enough to set the hint; the other then counts as 0, which sets no real
  // limit.
  if (settings.min_width || settings.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(settings.min_width.value_or(0));
    hints.min_height = static_cast<int>(settings.min_height.value_or(0));
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  return window;
}

}  // namespace

// Builds everything in order, then blocks until the window is destroyed. Must be called on the
// thread that is to be the GTK main thread.
void run_shell(const ShellSettings& settings, CommandHandler handler, CommandHandler facilities,
               const TestHooks& hooks) {
  gtk_init(nullptr, nullptr);
  // Lives on this stack frame while the handlers point to it, which holds because the loop runs
  // inside this function. The window part is filled in below.
  ShellState state{&settings, std::move(handler), std::move(facilities), &hooks, {}};

  WebKitWebContext* context = make_web_context(settings);
  WebKitUserContentManager* content_manager = make_content_manager(state);
  // The presence of the hook is the switch: it turns on the developer tools and marks the view as
  // automated.
  const bool automation = hooks.allow_automation != nullptr;
  WebKitSettings* view_settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(view_settings, automation);
  // On a software renderer, compositing through GL costs more than it saves: compiling its
  // shaders alone held the window for over a second at the first print. Real graphics
  // hardware keeps it.
  if (gl_is_software_only()) {
    webkit_settings_set_hardware_acceleration_policy(view_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // The context, content manager and automation flag can only be given at construction, so they
  // are passed here and not set afterwards.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content_manager, "settings", view_settings, "is-controlled-by-automation",
                                            automation, nullptr));
  // The view has its own references now, so these two can go.
  g_object_unref(view_settings);
  g_object_unref(content_manager);

  GtkWindow* window = make_window(settings.main_window);
  set_window_icon_in_background(window, settings.assets, settings.window_icon_key);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // Must be filled before the page loads, since a message from the page reads the view from it.
  state.main = CallingWindow{settings.main_window.label, window, view};

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create_window), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  // Ends gtk_main below, however the window was closed.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Connected before loading, so no download or file chooser of the page can come before its
  // handlers.
  handle_file_dialogs(context, state.main);
  if (automation) hooks.allow_automation(context, view);

  const std::string url = std::string(app_scheme) + "://" + std::string(app_host) + "/" + settings.main_window.url;
  // Comes after the handlers because the first load also passes through on_decide_policy.
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));

  gtk_main();
  // Our reference to the context is kept through the whole loop and dropped only once no more
  // events are handled.
  g_object_unref(context);
}

}  // namespace tolvane::shell
