import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../app/services/bridge.ts";
import { hostAvailableEvent, hostUnavailableEvent, registrationInvalidatedEvent } from "../app/frame/frame-events.ts";
import { saveRuntimeConfig } from "../app/services/runtime-config.ts";
import { saveWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { ApiResponseError, readApiResponse } from "./api-client.ts";
import { startPrivateServer, setLanSharing } from "./native-host.ts";
import {
  createBank,
  createTemplate,
  deleteTemplate,
  listBanks,
  listGeneralCheques,
  listTemplates,
  saveGeneralCheque,
  updatePayee,
  updateTemplate,
} from "./records-api.ts";
import { installFakeFetch, jsonResponse, recordWindowEvents } from "./testing/fake-network.ts";

vi.mock("../app/services/bridge.ts", () => ({ invoke: vi.fn(), isDesktopShell: () => true }));

const hostEvents = [hostAvailableEvent, hostUnavailableEvent];

function workstation(deploymentMode = "private", mode = "private") {
  saveWorkspaceProfile({ deploymentMode, deviceId: "device-7" });
  saveRuntimeConfig({ mode, apiBaseUrl: "http://10.0.0.7:3584/some/where/", lanSharing: false });
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

describe("readApiResponse", () => {
  it.each([
    [403, { code: "safety_password_invalid", error: "The safety password is incorrect." }, "The safety password is incorrect.", "safety_password_invalid"],
    [500, {}, "Admin API request failed.", null],
    [400, { error: null, code: null }, "Admin API request failed.", null],
    [400, { error: "" }, "", null],
  ])("turns a %i answer %j into ApiResponseError", async (status, body, message, code) => {
    const failure = await readApiResponse(jsonResponse(status, body)).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiResponseError);
    expect(failure).toMatchObject({ name: "ApiResponseError", message, code });
  });

  it("answers the parsed body of a 2xx answer", async () => {
    await expect(readApiResponse(jsonResponse(201, { bank: { id: "b1" } }))).resolves.toEqual({ bank: { id: "b1" } });
  });

  it("lets the JSON parser's error through for a body that is not JSON, whatever the status", async () => {
    for (const status of [200, 404]) {
      const failure = await readApiResponse(new Response("", { status })).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(SyntaxError);
    }
  });

  it.each([
    [403, { code: "registration_invalid", error: " This workstation is not paired with the Private host. " }, "This workstation is not paired with the Private host. Please sign in again."],
    [403, { code: "REGISTRATION_INVALID", error: "" }, "This device is no longer authorized. Please sign in again."],
    [403, { error: "Registration revoked by the office." }, "Registration revoked by the office. Please sign in again."],
    [401, { code: "registration_invalid", error: "Private host is not activated." }, null],
    [403, { code: "pairing_code_invalid", error: "The registration is invalid." }, null],
    [403, { error: "Registration is fine." }, null],
  ])("on %i %j signs out with %j", async (status, body, message) => {
    const events = recordWindowEvents(registrationInvalidatedEvent);
    await expect(readApiResponse(jsonResponse(status, body))).rejects.toBeInstanceOf(ApiResponseError);
    expect(events.map((event) => event.detail)).toEqual(message === null ? [] : [{ message }]);
  });
});

describe("host availability", () => {
  it("reports an unreachable host with the failure's message, then its return on any answer", async () => {
    workstation();
    const events = recordWindowEvents(...hostEvents);
    let online = false;
    installFakeFetch(() => {
      if (!online) throw new TypeError("Failed to fetch");
      return jsonResponse(500, {});
    });
    const unreachable = "Could not reach the Private host at 10.0.0.7:3584. Check the address and that the host is running.";
    await expect(listBanks()).rejects.toThrow(unreachable);
    online = true;
    await expect(listBanks()).rejects.toThrow("Admin API request failed.");
    expect(events).toEqual([
      { name: hostUnavailableEvent, detail: { message: unreachable } },
      { name: hostAvailableEvent, detail: null },
    ]);
  });

  it.each([
    ["a cloud profile", "cloud", "private"],
    ["a cloud runtime", "private", "cloud"],
  ])("stays quiet with %s", async (_label, deploymentMode, mode) => {
    workstation(deploymentMode, mode);
    const events = recordWindowEvents(...hostEvents);
    installFakeFetch(() => Promise.reject(new TypeError("Failed to fetch")));
    await expect(listBanks()).rejects.toThrow(/^Could not reach the (Private host|remote service) at 10\.0\.0\.7:3584\./);
    expect(events).toEqual([]);
  });

  it("refuses to send anything without a stored profile, and raises no event", async () => {
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://10.0.0.7:3584/", lanSharing: false });
    const events = recordWindowEvents(...hostEvents);
    const calls = installFakeFetch(() => jsonResponse(200, {}));
    await expect(listBanks()).rejects.toThrow("This device is not registered.");
    expect(calls).toEqual([]);
    expect(events).toEqual([]);
  });
});

describe("record requests", () => {
  it("sends a GET with the device header alone, resolved against the host's origin", async () => {
    workstation();
    const calls = installFakeFetch(() => jsonResponse(200, { templates: [] }));
    await listTemplates("bank 1/2");
    expect(calls[0].method).toBe("GET");
    expect(calls[0].url.href).toBe("http://10.0.0.7:3584/api/app/cheque-templates?bankId=bank%201%2F2");
    expect(calls[0].headers).toEqual({ "x-device-id": "device-7" });
  });

  it("keeps only truthy filters, form-encoded in the filter's own order", async () => {
    workstation();
    const calls = installFakeFetch(() => jsonResponse(200, { cheques: [] }));
    await listGeneralCheques({ page: 2, search: "", status: null, archived: false, count: 0 });
    await listGeneralCheques({ search: "Harbour & Co", page: 3 });
    expect(calls.map((call) => call.url.search)).toEqual(["?page=2", "?search=Harbour+%26+Co&page=3"]);
  });

  it("sends deletions as JSON bodies, leaving out a safety password that is not given", async () => {
    workstation();
    const calls = installFakeFetch(() => jsonResponse(200, { ok: true }));
    await deleteTemplate("t1");
    await deleteTemplate("t1", "secret");
    expect(calls.map((call) => [call.method, call.headers["content-type"], call.json])).toEqual([
      ["DELETE", "application/json", { templateId: "t1" }],
      ["DELETE", "application/json", { templateId: "t1", safetyPassword: "secret" }],
    ]);
  });

  it.each([
    ["a one-letter bank name", () => createBank({ name: "  a  " }), "Bank name must be at least 2 characters."],
    ["an empty template name", () => createTemplate({ name: "   ", imageUrl: "" }), "Please enter the cheque template name."],
    ["a one-letter template name without image", () => createTemplate({ name: " b ", imageUrl: "" }), "Cheque template name must be at least 2 characters."],
    ["a template without image", () => updateTemplate("t1", { name: "Main", imageUrl: null }), "A cheque image is required."],
    ["a blank payee name", () => updatePayee("p1", { name: "  ", phone: "", address: "" }), "Payee name is required."],
  ])("refuses %s before sending", async (_label, call, message) => {
    workstation();
    const calls = installFakeFetch(() => jsonResponse(200, {}));
    await expect(call()).rejects.toThrow(message);
    expect(calls).toEqual([]);
  });

  it("normalises names and currency as it sends them", async () => {
    workstation();
    const calls = installFakeFetch((call) =>
      jsonResponse(200, call.url.pathname.endsWith("banks") ? { bank: { id: "b1" } } : { template: { id: "t1" } }),
    );
    await createBank({ name: "  Harbour   Bank  " });
    await createTemplate({ name: "  Main  cheque ", currency: " aed ", imageUrl: "http://h/assets/a.png" });
    expect(calls[0].json).toEqual({ name: "Harbour Bank" });
    expect(calls[1].json).toEqual({ name: "Main  cheque", currency: "AED", imageUrl: "http://h/assets/a.png" });
  });

  it("answers false for a payee the host refused, and picks POST for a cheque without id", async () => {
    workstation();
    const calls = installFakeFetch((call) => jsonResponse(200, call.url.pathname.endsWith("payees") ? { payee: null } : { cheque: {} }));
    await expect(updatePayee("p1", { name: "Dana", phone: "", address: "" })).resolves.toBe(false);
    await saveGeneralCheque({ id: "", amount: "10.00" });
    await saveGeneralCheque({ id: "c1", amount: "10.00" });
    expect(calls.map((call) => call.method)).toEqual(["PUT", "POST", "PUT"]);
    expect(calls[0].json).toEqual({ payeeId: "p1", name: "Dana", phone: null, address: null });
  });
});

describe("native Private host commands", () => {
  it("prefixes a plain-text start failure and keeps an error object's own message", async () => {
    vi.mocked(invoke).mockRejectedValueOnce("Address already in use (os error 98)");
    await expect(startPrivateServer(true)).rejects.toThrow(
      "Unable to start the embedded Private host: Address already in use (os error 98)",
    );
    // The shell's own sentence is not prefixed a second time.
    vi.mocked(invoke).mockRejectedValueOnce("Unable to start Private host on 127.0.0.1:3584: Address already in use (os error 98)");
    await expect(startPrivateServer()).rejects.toThrow(/^Unable to start Private host on 127\.0\.0\.1:3584: Address already in use \(os error 98\)$/);
    vi.mocked(invoke).mockRejectedValueOnce(new Error("The desktop shell is not available."));
    await expect(startPrivateServer()).rejects.toThrow(/^The desktop shell is not available\.$/);
  });

  it("stores the LAN choice before restarting the host, so a failed restart keeps it", async () => {
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: false });
    vi.mocked(invoke).mockRejectedValueOnce("Unable to start Private host on 0.0.0.0:3584: busy");
    await expect(setLanSharing(true)).rejects.toThrow("busy");
    expect(vi.mocked(invoke)).toHaveBeenLastCalledWith("start_private_server", { lanAccess: true });
    expect(JSON.parse(localStorage.getItem("marrowbeckfern.runtimeConfig")!).lanSharing).toBe(true);
  });
});
