import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { lazy, startTransition, useState } from "react";
import { QueryClient } from "@tanstack/react-query";
import type { FramePages, FrameScreens, FrameServices, HostServices, PayeeServices, ValidationAnswer } from "./frame-contract.ts";
import { catalogSyncEvent, hostAvailableEvent, hostUnavailableEvent, raiseFrameEvent, registrationInvalidatedEvent } from "./frame-events.ts";
import type { Chequebook, Payee } from "../common/records.ts";
import { getRuntimeConfig, runtimeConfigKey, saveRuntimeConfig } from "../services/runtime-config.ts";
import { Toaster } from "./toaster.tsx";
import { loadWorkspaceProfile, saveWorkspaceProfile, workspaceProfileKey } from "../services/workspace-profile.ts";
import { blankPages, blankScreens } from "../test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../test-support/render-app-root.tsx";
import { sidebarPart } from "./app-shell.tsx";

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const validated = (registration: object): ValidationAnswer => ({ registration, valid: true });
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

const screens: FrameScreens = {
  WorkspaceSetupScreen: ({ message, onRegistered }) => (
    <div data-testid="setup">
      <p data-testid="setup-message">{message ?? ""}</p>
      <button
        onClick={() => onRegistered(saveWorkspaceProfile({ deviceId: "new-device", appType: "GENERAL" }))}
      >
        Register
      </button>
    </div>
  ),
  PrivateHostUnavailableScreen: ({ hostAddress, isLocalHost, isRetrying, onRetry, onChangeHostAddress }) => {
    const [address, setAddress] = useState(hostAddress);
    const [error, setError] = useState("");
    return (
      <div data-testid="unavailable" data-local={String(isLocalHost)} data-retrying={String(isRetrying)}>
        <p data-testid="host-address">{hostAddress}</p>
        <button onClick={onRetry}>Retry now</button>
        <input aria-label="Private host address" value={address} onChange={(event) => setAddress(event.target.value)} />
        <button onClick={() => onChangeHostAddress(address).catch((failure: Error) => setError(failure.message))}>
          Save and retry
        </button>
        <p data-testid="address-error">{error}</p>
      </div>
    );
  },
  CatalogSyncToast: ({ status }) => <div data-testid="catalog">{status ? JSON.stringify(status) : ""}</div>,
  UpdateDialog: blankScreens.UpdateDialog,
};

const pages: FramePages = {
  ...blankPages,
  ChooseBankPage: () => {
    const [draft, setDraft] = useState("");
    return <input aria-label="Draft" value={draft} onChange={(event) => setDraft(event.target.value)} />;
  },
  ChequebooksPage: () => <h1>Your Chequebooks</h1>,
  PayeesDirectory: ({ payees, onEditPayee }) => (
    <div>
      <ul aria-label="Payees">
        {payees.map((payee) => (
          <li key={payee.id}>{payee.name}</li>
        ))}
      </ul>
      <button onClick={() => void onEditPayee("a", { name: "Bob", phone: "", address: "" }).then((ok) => (document.title = String(ok)))}>
        Rename
      </button>
    </div>
  ),
  SettingsPage: ({ onLogout }) => <button onClick={onLogout}>Log out</button>,
};

const payee = (id: string, name: string): Payee => ({ id, name, phone: null, address: null, createdAt: "", updatedAt: "" });

function setup(options: { host?: Partial<HostServices>; payees?: Partial<PayeeServices>; pages?: Partial<FramePages> } = {}) {
  const host: HostServices = {
    startupConnect: vi.fn(() => new Promise<ValidationAnswer>(() => {})),
    stopPrivateServer: vi.fn(async () => ({})),
    abortCatalogSync: vi.fn(),
    ...options.host,
  };
  const payeeServices: PayeeServices = {
    listPayees: vi.fn(async () => []),
    createPayee: vi.fn(async () => false as const),
    updatePayee: vi.fn(async () => false as const),
    deletePayee: vi.fn(async () => {}),
    ...options.payees,
  };
  const services: FrameServices = { host, payees: payeeServices, screens, pages: { ...pages, ...options.pages } };
  const queryClient = new QueryClient();
  const invalidate = vi.spyOn(queryClient, "invalidateQueries");
  const view = renderAppRoot(services, { queryClient, after: <Toaster /> });
  return { host, payees: payeeServices, queryClient, invalidate, view };
}

function storeWorkstation(kind: "private" | "cloud" = "private", address = "http://10.0.0.5:3584") {
  saveWorkspaceProfile({ deploymentMode: kind, deviceId: "ws-1", appType: "REAL_ESTATE" });
  saveRuntimeConfig({ mode: kind, apiBaseUrl: address, lanSharing: false });
}

const loading = () => screen.queryByRole("status", { name: "Loading" });
const frame = () => document.querySelector<HTMLElement>('[data-slot="app-frame"]');

// The window fetches the sidebar after its first frame; here it is in before the tests.
beforeAll(async () => {
  await sidebarPart.load();
});

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("start-up", () => {
  it("without a stored profile shows the set-up at once and connects nothing", async () => {
    const { host, payees } = setup();
    await flush();
    expect(screen.getByTestId("setup")).toBeInTheDocument();
    expect(loading()).toBeNull();
    expect(host.startupConnect).not.toHaveBeenCalled();
    expect(payees.listPayees).not.toHaveBeenCalled();
  });

  it("in cloud deployment keeps the loading screen until the check fails, then works offline without retries", async () => {
    storeWorkstation("cloud", "https://cloud.example/");
    const check = deferred<ValidationAnswer>();
    const { host } = setup({ host: { startupConnect: vi.fn(() => check.promise) } });
    await flush();
    expect(loading()).toBeInTheDocument();
    check.reject(new TypeError("Failed to fetch"));
    await flush();
    expect(loading()).toBeNull();
    expect(frame()).toBeVisible();
    await wait(30_000);
    expect(host.startupConnect).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("unavailable")).toBeNull();
  });

  it("stores the profile the check answers and loads the payees afterwards", async () => {
    storeWorkstation("cloud", "https://cloud.example/");
    const check = deferred<ValidationAnswer>();
    const { payees } = setup({
      host: { startupConnect: vi.fn(() => check.promise) },
      payees: { listPayees: vi.fn(async () => [payee("a", "Ann")]) },
    });
    await flush();
    expect(payees.listPayees).not.toHaveBeenCalled();
    check.resolve(validated({ deviceId: "ws-1", companyName: "Acme", appType: "GENERAL" }));
    await flush();
    expect(loadWorkspaceProfile()).toMatchObject({ companyName: "Acme", appType: "GENERAL" });
    expect(payees.listPayees).toHaveBeenCalledTimes(1);
  });

  it("treats an answer without a workspace record as a failure and keeps the stored profile", async () => {
    storeWorkstation("private");
    const stored = localStorage.getItem(workspaceProfileKey);
    setup({ host: { startupConnect: vi.fn(async () => ({}) as ValidationAnswer) } });
    await flush();
    expect(localStorage.getItem(workspaceProfileKey)).toBe(stored);
    expect(screen.getByTestId("unavailable")).toBeInTheDocument();
  });

  it("starts a GENERAL workspace at its chequebooks", async () => {
    saveWorkspaceProfile({ deviceId: "g", appType: "GENERAL" });
    setup({ host: { startupConnect: vi.fn(async () => validated({ deviceId: "g", appType: "GENERAL" })) } });
    await flush();
    expect(screen.getByRole("heading", { name: "Your Chequebooks" })).toBeInTheDocument();
    expect(document.querySelector('[aria-current="page"]')).toHaveTextContent("Print Cheques");
  });
});

describe("opening a page whose code is still loading", () => {
  it("keeps the page shown until the opened one can draw, instead of a blank view", async () => {
    saveWorkspaceProfile({ deviceId: "g", appType: "GENERAL" });
    const entryCode = deferred<{ default: FramePages["GeneralChequeEntry"] }>();
    setup({
      host: { startupConnect: vi.fn(async () => validated({ deviceId: "g", appType: "GENERAL" })) },
      pages: {
        ChequebooksPage: ({ onOpenChequebook }) => (
          <button onClick={() => startTransition(() => onOpenChequebook({ id: "cb-1" } as Chequebook))}>Open Classic</button>
        ),
        GeneralChequeEntry: lazy(() => entryCode.promise),
      },
    });
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Open Classic" }));
    await flush();
    expect(screen.getByRole("button", { name: "Open Classic" })).toBeInTheDocument();

    entryCode.resolve({ default: ({ chequebook }) => <h1>Entry of {chequebook?.id}</h1> });
    await flush();
    expect(screen.getByRole("heading", { name: "Entry of cb-1" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Open Classic" })).toBeNull();
  });
});

describe("a page that fails to draw", () => {
  it("is replaced by a message with Reload beside the sidebar, and another page draws again", async () => {
    saveWorkspaceProfile({ deviceId: "g", appType: "GENERAL" });
    const reload = vi.fn();
    vi.stubGlobal("location", { ...window.location, reload });
    setup({
      host: { startupConnect: vi.fn(async () => validated({ deviceId: "g", appType: "GENERAL" })) },
      pages: {
        ChequebooksPage: () => {
          const chequebook = null as unknown as { bank: { id: string } };
          return <h1>{chequebook.bank.id}</h1>;
        },
      },
    });
    await flush();
    const fault = screen.getByRole("alert");
    expect(fault).toHaveTextContent("This page could not be shown.");
    expect(fault).toHaveTextContent("Cannot read properties of null");
    fireEvent.click(within(fault).getByRole("button", { name: "Reload" }));
    expect(reload).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByRole("link", { name: "Payees Directory" }));
    await flush();
    expect(screen.getByRole("list", { name: "Payees" })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    vi.unstubAllGlobals();
  });
});

describe("an unreachable Private host", () => {
  it("shows the unavailable screen and retries 5 s after it appears and 5 s after each attempt ends", async () => {
    storeWorkstation("private");
    const attempts: Deferred<ValidationAnswer>[] = [];
    const { host } = setup({
      host: {
        startupConnect: vi.fn(() => {
          attempts.push(deferred());
          return attempts.at(-1)!.promise;
        }),
      },
    });
    await flush();
    attempts[0].reject(new TypeError("Failed to fetch"));
    await flush();
    expect(screen.getByTestId("unavailable")).toBeInTheDocument();
    expect(screen.getByTestId("host-address")).toHaveTextContent("http://10.0.0.5:3584/");
    expect(screen.getByTestId("unavailable").dataset.local).toBe("false");

    await wait(4_999);
    expect(host.startupConnect).toHaveBeenCalledTimes(1);
    await wait(1);
    expect(host.startupConnect).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId("unavailable").dataset.retrying).toBe("true");

    // A slow attempt: ticks and the button during it start nothing more.
    await wait(7_000);
    fireEvent.click(screen.getByRole("button", { name: "Retry now" }));
    expect(host.startupConnect).toHaveBeenCalledTimes(2);
    attempts[1].reject(new TypeError("Failed to fetch"));
    await flush();
    expect(console.error).toHaveBeenCalledWith("Private host retry failed.", expect.any(TypeError));
    await wait(4_999);
    expect(host.startupConnect).toHaveBeenCalledTimes(2);
    await wait(1);
    expect(host.startupConnect).toHaveBeenCalledTimes(3);

    attempts[2].resolve(validated({ deviceId: "ws-1", deploymentMode: "private", companyName: "Back" }));
    await flush();
    expect(screen.queryByTestId("unavailable")).toBeNull();
    expect(frame()).toBeVisible();
    expect(loadWorkspaceProfile()?.companyName).toBe("Back");
    await wait(20_000);
    expect(host.startupConnect).toHaveBeenCalledTimes(3);
  });

  it("refreshes every query after a successful retry", async () => {
    storeWorkstation("private");
    const { invalidate } = setup({
      host: { startupConnect: vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue(validated({ deviceId: "ws-1", deploymentMode: "private" })) },
    });
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Retry now" }));
    await flush();
    expect(invalidate).toHaveBeenCalledWith();
  });

  it("keeps the page and its unsaved input under the screen and brings them back", async () => {
    storeWorkstation("private");
    setup({ host: { startupConnect: vi.fn(async () => validated({ deviceId: "ws-1", deploymentMode: "private" })) } });
    await flush();
    fireEvent.change(screen.getByRole("textbox", { name: "Draft" }), { target: { value: "half typed" } });
    act(() => raiseFrameEvent(hostUnavailableEvent, { message: "Failed to fetch" }));
    expect(screen.getByTestId("unavailable")).toBeInTheDocument();
    expect(frame()).not.toBeVisible();
    act(() => raiseFrameEvent(hostAvailableEvent));
    expect(screen.queryByTestId("unavailable")).toBeNull();
    expect(screen.getByRole("textbox", { name: "Draft" })).toHaveValue("half typed");
  });

  it("ends the loading screen as soon as a request of the check finds the host gone", async () => {
    storeWorkstation("private");
    setup();
    await flush();
    expect(loading()).toBeInTheDocument();
    act(() => raiseFrameEvent(hostUnavailableEvent, { message: "Failed to fetch" }));
    expect(loading()).toBeNull();
    expect(screen.getByTestId("unavailable")).toBeInTheDocument();
  });

  it("offers the host computer itself no change of address", async () => {
    storeWorkstation("private", "http://127.0.0.1:3584");
    setup({ host: { startupConnect: vi.fn(async () => Promise.reject(new Error("did not start"))) } });
    await flush();
    expect(screen.getByTestId("unavailable").dataset.local).toBe("true");
  });

  it("a cloud workspace never shows the screen, even on an unavailable event", async () => {
    storeWorkstation("cloud", "https://cloud.example/");
    setup({ host: { startupConnect: vi.fn(async () => validated({ deviceId: "ws-1" })) } });
    await flush();
    act(() => raiseFrameEvent(hostUnavailableEvent, {}));
    expect(screen.queryByTestId("unavailable")).toBeNull();
    expect(frame()).toBeVisible();
  });
});

describe("changing the host address", () => {
  async function cutOff(startupConnect: HostServices["startupConnect"]) {
    storeWorkstation("private");
    const rendered = setup({ host: { startupConnect } });
    await flush();
    return rendered;
  }

  it("stores the new address with the Private host port and retries at once", async () => {
    const connect = vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue(validated({ deviceId: "ws-1", deploymentMode: "private" }));
    await cutOff(connect);
    fireEvent.change(screen.getByRole("textbox", { name: "Private host address" }), { target: { value: " 192.168.1.30 " } });
    fireEvent.click(screen.getByRole("button", { name: "Save and retry" }));
    await flush();
    expect(getRuntimeConfig()).toEqual({ mode: "private", apiBaseUrl: "http://192.168.1.30:3584/", lanSharing: false });
    expect(connect).toHaveBeenCalledTimes(2);
    expect(screen.queryByTestId("unavailable")).toBeNull();
  });

  it("shows the parser's error and stores nothing for an address that does not parse", async () => {
    const { host } = await cutOff(vi.fn(async () => Promise.reject(new Error("down"))));
    const before = localStorage.getItem(runtimeConfigKey);
    fireEvent.change(screen.getByRole("textbox", { name: "Private host address" }), { target: { value: "bad host" } });
    fireEvent.click(screen.getByRole("button", { name: "Save and retry" }));
    await flush();
    expect(screen.getByTestId("address-error").textContent).not.toBe("");
    expect(localStorage.getItem(runtimeConfigKey)).toBe(before);
    expect(host.startupConnect).toHaveBeenCalledTimes(1);
  });

  it("during a running retry stores the address for the next tick without a second attempt", async () => {
    const attempts: Deferred<ValidationAnswer>[] = [];
    const connect = vi.fn(() => {
      attempts.push(deferred());
      return attempts.at(-1)!.promise;
    });
    await cutOff(connect);
    attempts[0].reject(new Error("down"));
    await flush();
    await wait(5_000);
    expect(connect).toHaveBeenCalledTimes(2);
    fireEvent.change(screen.getByRole("textbox", { name: "Private host address" }), { target: { value: "10.0.0.9:4000" } });
    fireEvent.click(screen.getByRole("button", { name: "Save and retry" }));
    await flush();
    expect(getRuntimeConfig().apiBaseUrl).toBe("http://10.0.0.9:4000/");
    expect(connect).toHaveBeenCalledTimes(2);
  });
});

describe("signing out", () => {
  it("a refused workstation is signed out with the host's message, and a new set-up clears it", async () => {
    storeWorkstation("private");
    const { host, queryClient } = setup({ host: { startupConnect: vi.fn(async () => validated(loadWorkspaceProfile()!)) } });
    await flush();
    queryClient.setQueryData(["banks"], [{ id: "b" }]);
    act(() => raiseFrameEvent(registrationInvalidatedEvent, { message: "Workstation removed. Please sign in again." }));
    expect(screen.getByTestId("setup-message")).toHaveTextContent("Workstation removed. Please sign in again.");
    expect(host.abortCatalogSync).toHaveBeenCalled();
    expect(host.stopPrivateServer).toHaveBeenCalled();
    expect(localStorage.getItem(workspaceProfileKey)).toBeNull();
    expect(localStorage.getItem(runtimeConfigKey)).toBeNull();
    expect(queryClient.getQueryCache().getAll()).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Register" }));
    expect(screen.queryByTestId("setup")).toBeNull();
    expect(loading()).toBeInTheDocument();
    await flush();
    expect(host.startupConnect).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("heading", { name: "Your Chequebooks" })).toBeInTheDocument();
  });

  it("uses the default text when the refusal event carries none", async () => {
    storeWorkstation("private");
    setup();
    await flush();
    act(() => raiseFrameEvent(registrationInvalidatedEvent));
    expect(screen.getByTestId("setup-message")).toHaveTextContent("This device is no longer authorized. Please sign in again.");
  });

  it("drops the answer of a check that was still running at sign-out", async () => {
    storeWorkstation("private");
    const check = deferred<ValidationAnswer>();
    setup({ host: { startupConnect: vi.fn(() => check.promise) } });
    await flush();
    act(() => raiseFrameEvent(registrationInvalidatedEvent, { message: "Gone." }));
    check.resolve(validated({ deviceId: "ws-1", deploymentMode: "private" }));
    await flush();
    expect(localStorage.getItem(workspaceProfileKey)).toBeNull();
    expect(screen.getByTestId("setup")).toBeInTheDocument();
  });

  it("drops the answer of a retry that was running at sign-out", async () => {
    storeWorkstation("private");
    const attempts: Deferred<ValidationAnswer>[] = [];
    setup({ host: { startupConnect: vi.fn(() => (attempts.push(deferred()), attempts.at(-1)!.promise)) } });
    await flush();
    attempts[0].reject(new Error("down"));
    await flush();
    await wait(5_000);
    act(() => raiseFrameEvent(registrationInvalidatedEvent, { message: "Gone." }));
    attempts[1].resolve(validated({ deviceId: "ws-1", deploymentMode: "private" }));
    await flush();
    expect(localStorage.getItem(workspaceProfileKey)).toBeNull();
    expect(screen.getByTestId("setup")).toBeInTheDocument();
  });

  it("the settings page's logout shows the set-up without a message, and its stop failure is ignored", async () => {
    storeWorkstation("cloud", "https://cloud.example/");
    const { host } = setup({
      host: {
        startupConnect: vi.fn(async () => validated({ deviceId: "ws-1" })),
        stopPrivateServer: vi.fn(async () => Promise.reject(new Error("no shell"))),
      },
    });
    await flush();
    fireEvent.click(screen.getByText("Settings"));
    fireEvent.click(screen.getByRole("button", { name: "Log out" }));
    await flush();
    expect(host.stopPrivateServer).toHaveBeenCalled();
    expect(screen.getByTestId("setup-message")).toHaveTextContent("");
  });
});

describe("catalog sync", () => {
  it("shows progress and errors until completion, then announces it and refreshes banks and templates", async () => {
    storeWorkstation("private", "http://127.0.0.1:3584");
    const { invalidate } = setup({ host: { startupConnect: vi.fn(async () => validated({ deviceId: "ws-1", deploymentMode: "private" })) } });
    await flush();
    act(() => raiseFrameEvent(catalogSyncEvent, { status: "syncing", completed: 2, total: 9 }));
    expect(screen.getByTestId("catalog")).toHaveTextContent('"completed":2');
    act(() => raiseFrameEvent(catalogSyncEvent, "not an object"));
    expect(screen.getByTestId("catalog")).toHaveTextContent('"completed":2');
    act(() => raiseFrameEvent(catalogSyncEvent, { status: "error", message: "Disk full." }));
    expect(screen.getByTestId("catalog")).toHaveTextContent("Disk full.");
    act(() => raiseFrameEvent(catalogSyncEvent, { status: "complete", completed: 9, total: 9 }));
    await flush();
    expect(screen.getByTestId("catalog")).toHaveTextContent(/^$/);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["banks"] });
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["cheque-templates"] });
    await wait(100);
    expect(screen.getByText("Offline banks and cheque templates are ready.")).toBeInTheDocument();
  });
});

describe("payees", () => {
  it("a rename refused as a duplicate resolves false and leaves the list", async () => {
    storeWorkstation("cloud", "https://cloud.example/");
    const { payees } = setup({
      host: { startupConnect: vi.fn(async () => validated({ deviceId: "ws-1" })) },
      payees: { listPayees: vi.fn(async () => [payee("a", "Ann"), payee("b", "Bob")]) },
    });
    await flush();
    fireEvent.click(screen.getByText("Payees Directory"));
    fireEvent.click(screen.getByRole("button", { name: "Rename" }));
    await flush();
    expect(payees.updatePayee).toHaveBeenCalledWith("a", { name: "Bob", phone: "", address: "" });
    expect(document.title).toBe("false");
    const list = within(screen.getByRole("list", { name: "Payees" }));
    expect(list.getAllByRole("listitem").map((item) => item.textContent)).toEqual(["Ann", "Bob"]);
  });

  it("logs a failed load and keeps the list empty", async () => {
    storeWorkstation("cloud", "https://cloud.example/");
    setup({
      host: { startupConnect: vi.fn(async () => validated({ deviceId: "ws-1" })) },
      payees: { listPayees: vi.fn(async () => Promise.reject(new Error("offline"))) },
    });
    await flush();
    expect(console.error).toHaveBeenCalledWith("Failed to load payees.", expect.any(Error));
  });
});

describe("safety password refresh", () => {
  it("runs while a private workspace is open, at once and every 360 minutes, and stores the answer", async () => {
    storeWorkstation("private", "http://127.0.0.1:3584");
    const refreshSafetyPassword = vi.fn(async () => ({ registration: { ...loadWorkspaceProfile(), safetyPasswordRequired: true } }));
    setup({ host: { startupConnect: vi.fn(async () => validated(loadWorkspaceProfile()!)), refreshSafetyPassword } });
    await flush();
    expect(refreshSafetyPassword).toHaveBeenCalledTimes(1);
    expect(loadWorkspaceProfile()?.safetyPasswordRequired).toBe(true);
    await wait(360 * 60 * 1_000 - 1);
    expect(refreshSafetyPassword).toHaveBeenCalledTimes(1);
    await wait(1);
    expect(refreshSafetyPassword).toHaveBeenCalledTimes(2);
  });

  it("never runs for a cloud workspace and logs a failure", async () => {
    storeWorkstation("cloud", "https://cloud.example/");
    const refreshSafetyPassword = vi.fn(async () => ({}));
    setup({ host: { startupConnect: vi.fn(async () => validated(loadWorkspaceProfile()!)), refreshSafetyPassword } });
    await flush();
    expect(refreshSafetyPassword).not.toHaveBeenCalled();
    cleanup();
    localStorage.clear();
    storeWorkstation("private");
    const failing = vi.fn(async () => Promise.reject(new Error("offline")));
    setup({ host: { startupConnect: vi.fn(async () => validated(loadWorkspaceProfile()!)), refreshSafetyPassword: failing } });
    await flush();
    expect(console.error).toHaveBeenCalledWith("Safety password refresh failed.", expect.any(Error));
  });
});

describe("theme", () => {
  it("marks the document light and forgets a stored theme", async () => {
    document.documentElement.classList.add("dark");
    localStorage.setItem("theme", "dark");
    setup();
    await flush();
    expect(document.documentElement).toHaveClass("light");
    expect(document.documentElement).not.toHaveClass("dark");
    expect(localStorage.getItem("theme")).toBeNull();
  });
});
