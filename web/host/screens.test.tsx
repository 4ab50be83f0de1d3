import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { toast } from "sonner";
import { invoke } from "../app/services/bridge.ts";
import { getRuntimeConfig, saveRuntimeConfig } from "../app/services/runtime-config.ts";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { CatalogSyncToast } from "./catalog-sync-toast.tsx";
import { abortCatalogSync } from "./catalog-sync.ts";
import { PrivateHostCard } from "./private-host-card.tsx";
import { PrivateHostUnavailableScreen } from "./private-host-unavailable-screen.tsx";
import { installFakeFetch, jsonResponse } from "./testing/fake-network.ts";
import { WorkspaceSetupScreen } from "./workspace-setup-screen.tsx";
import { queryKeys } from "../app/common/query-keys.ts";

vi.mock("../app/services/bridge.ts", () => ({ invoke: vi.fn(), isDesktopShell: () => true }));
vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const running = {
  running: true,
  lanAccess: false,
  bindAddress: "127.0.0.1:3584",
  localUrl: "http://127.0.0.1:3584",
  lanUrl: null,
  dataDirectory: "/data/private",
  pairingCode: null,
};

beforeEach(() => {
  localStorage.clear();
  vi.mocked(invoke).mockReset();
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
});

afterEach(() => {
  cleanup();
  abortCatalogSync();
  vi.unstubAllGlobals();
});

describe("CatalogSyncToast", () => {
  it.each([
    [{ status: "syncing", completed: 0, total: null }, "Preparing offline catalog", "Checking banks and cheque templates…"],
    [{ status: "syncing", completed: 0, total: 0 }, "Preparing offline catalog", "Downloading bank and cheque assets 0 of 0"],
    [{ status: "syncing", completed: 3, total: 7 }, "Preparing offline catalog", "Downloading bank and cheque assets 3 of 7"],
    [{ status: "error", message: "Catalog image not found." }, "Catalog download paused", "Catalog image not found. It will retry the next time TOLVANE starts."],
  ] as const)("shows %j", (status, title, text) => {
    render(<CatalogSyncToast status={status} />);
    const card = screen.getByRole("status");
    expect(card).toHaveTextContent(title);
    expect(card).toHaveTextContent(text);
  });

  it("shows nothing without a status", () => {
    const { container } = render(<CatalogSyncToast status={null} />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe("PrivateHostUnavailableScreen", () => {
  function show(props: Partial<Parameters<typeof PrivateHostUnavailableScreen>[0]> = {}) {
    const onChangeHostAddress = vi.fn(async () => {});
    const onRetry = vi.fn();
    render(
      <PrivateHostUnavailableScreen
        hostAddress="http://10.0.0.9:3584/"
        isLocalHost={false}
        isRetrying={false}
        onRetry={onRetry}
        onChangeHostAddress={onChangeHostAddress}
        {...props}
      />,
    );
    return { onChangeHostAddress, onRetry };
  }

  it("offers only the retry on the host computer itself", () => {
    const { onRetry } = show({ isLocalHost: true, hostAddress: "http://127.0.0.1:3584/" });
    expect(screen.getByText("http://127.0.0.1:3584/")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Change host address" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Retry now" }));
    expect(onRetry).toHaveBeenCalledOnce();
  });

  it.each([
    [
      "Unable to start Private host on 127.0.0.1:3584: Address already in use (os error 98)",
      "Port 3584 is in use by another program. Close that program, then retry.",
      false,
    ],
    ["Unable to resolve app data directory: no home", "The Private host could not start on this computer.", true],
  ])("on the host computer names why its host did not start: %s", (failure, explanation, failureShown) => {
    const { onRetry } = show({ isLocalHost: true, hostAddress: "http://127.0.0.1:3584/", failure });
    expect(screen.getByText(explanation)).toBeInTheDocument();
    // A taken port is said once, in plain words.
    expect(screen.queryByText(failure) !== null).toBe(failureShown);
    expect(screen.queryAllByText(/in use/)).toHaveLength(failureShown ? 0 : 1);
    expect(screen.queryByText(/host computer is switched on/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Retry now" }));
    expect(onRetry).toHaveBeenCalledOnce();
  });

  it("shows the failure's message, or the default for a failure without one, and keeps the form open", async () => {
    const { onChangeHostAddress } = show();
    onChangeHostAddress.mockRejectedValueOnce(new TypeError("Invalid URL")).mockRejectedValueOnce("no message");
    await userEvent.click(screen.getByRole("button", { name: "Change host address" }));
    const field = screen.getByRole("textbox", { name: "Private host address" });
    expect(field).toHaveFocus();
    expect(field).toHaveValue("http://10.0.0.9:3584/");
    await userEvent.clear(field);
    await userEvent.type(field, "10.0.0.12");
    await userEvent.click(screen.getByRole("button", { name: "Save and retry" }));
    expect(onChangeHostAddress).toHaveBeenLastCalledWith("10.0.0.12");
    expect(await screen.findByRole("alert")).toHaveTextContent("Invalid URL");
    await userEvent.click(screen.getByRole("button", { name: "Save and retry" }));
    await waitFor(() => expect(screen.getByRole("alert")).toHaveTextContent("Enter a valid host address."));
  });

  it("cancel puts the address back and closes; a saved address closes the form", async () => {
    show();
    await userEvent.click(screen.getByRole("button", { name: "Change host address" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Private host address" }), "junk");
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await userEvent.click(screen.getByRole("button", { name: "Change host address" }));
    expect(screen.getByRole("textbox", { name: "Private host address" })).toHaveValue("http://10.0.0.9:3584/");
    await userEvent.click(screen.getByRole("button", { name: "Save and retry" }));
    await waitFor(() => expect(screen.queryByRole("textbox")).toBeNull());
  });
});

describe("PrivateHostCard", () => {
  function showCard(status: unknown) {
    vi.mocked(invoke).mockImplementation(async (command: string) => {
      if (command === "private_server_status") return status;
      throw `unexpected ${command}`;
    });
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    render(
      <QueryClientProvider client={client}>
        <PrivateHostCard />
      </QueryClientProvider>,
    );
    return client;
  }

  it("draws nothing while the host is stopped", async () => {
    showCard({ ...running, running: false, localUrl: null });
    await waitFor(() => expect(invoke).toHaveBeenCalled());
    expect(screen.queryByText("Private host")).toBeNull();
  });

  it("turns sharing on: stores it, restarts the host, shows the address to copy and the pairing code", async () => {
    saveRuntimeConfig({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: false });
    const client = showCard(running);
    const sharing = { ...running, lanAccess: true, bindAddress: "0.0.0.0:3584", lanUrl: "http://192.168.1.20:3584", pairingCode: "K7PQ2MXD" };
    vi.mocked(invoke).mockResolvedValueOnce(sharing);
    const toggle = await screen.findByRole("switch", { name: "Share this Private host with other workstations" });
    expect(screen.queryByText("Host address")).toBeNull();
    await userEvent.click(toggle);
    expect(invoke).toHaveBeenLastCalledWith("start_private_server", { lanAccess: true });
    expect(await screen.findByText("http://192.168.1.20:3584")).toBeInTheDocument();
    expect(screen.getByText("K7PQ2MXD")).toBeInTheDocument();
    expect(toggle).toBeChecked();
    expect(getRuntimeConfig().lanSharing).toBe(true);
    expect(client.getQueryData(queryKeys.privateHostStatus)).toEqual(sharing);
    expect(toast.success).toHaveBeenCalledWith("Other workstations on this network can now connect.");
  });

  it("a failed change keeps the last known status and tells the user", async () => {
    showCard(running);
    const toggle = await screen.findByRole("switch");
    vi.mocked(invoke).mockRejectedValueOnce("Unable to start Private host on 0.0.0.0:3584: Address already in use (os error 98)");
    await userEvent.click(toggle);
    await waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith(
        "Unable to start Private host on 0.0.0.0:3584: Address already in use (os error 98)",
      ),
    );
    expect(toggle).not.toBeChecked();
    expect(toggle).toBeEnabled();
  });
});

describe("WorkspaceSetupScreen", () => {
  beforeEach(() => {
    // jsdom has no layout; Radix measures the switch inside a form.
    vi.stubGlobal("ResizeObserver", class { observe() {} unobserve() {} disconnect() {} });
    vi.mocked(invoke).mockImplementation(async (command: string) => {
      if (command === "get_machine_id") return "mac-4C4C4544-0042";
      if (command === "get_device_name") return "Front Desk";
      if (command === "start_private_server") return running;
      throw `unexpected ${command}`;
    });
  });

  it("pairs with a host, storing the workstation's profile before it reports back", async () => {
    const calls = installFakeFetch((call) =>
      jsonResponse(200, { registration: { ...(call.json as object), deploymentMode: "private", companyName: "Harbour Office", status: "active" } }),
    );
    const onRegistered = vi.fn();
    render(<WorkspaceSetupScreen message={null} onRegistered={onRegistered} />);
    await userEvent.click(screen.getByRole("switch", { name: "On-premises setup" }));
    await userEvent.type(screen.getByLabelText("Private host address"), "10.0.0.9");
    await userEvent.type(screen.getByLabelText("Pairing code"), "k7pq2mxd");
    await userEvent.click(screen.getByRole("button", { name: "Pair with host" }));
    await waitFor(() => expect(onRegistered).toHaveBeenCalled());
    expect(calls[0].url.href).toBe("http://10.0.0.9:3584/api/private/pair");
    expect(calls[0].json).toMatchObject({ deviceId: "mac-4C4C4544-0042", pairingCode: "K7PQ2MXD" });
    expect(onRegistered.mock.calls[0][0]).toEqual(loadWorkspaceProfile());
    expect(loadWorkspaceProfile()).toMatchObject({ deploymentMode: "private", companyName: "Harbour Office", deviceId: "mac-4C4C4544-0042" });
  });

  it("shows a refusal in its error box instead of the sign-out note, and stores nothing", async () => {
    installFakeFetch(() => jsonResponse(403, { code: "pairing_code_invalid", error: "The pairing code is not valid." }));
    const onRegistered = vi.fn();
    render(<WorkspaceSetupScreen message="This workstation is not paired with the Private host. Please sign in again." onRegistered={onRegistered} />);
    expect(screen.getByRole("note")).toHaveTextContent("Please sign in again.");
    await userEvent.click(screen.getByRole("switch", { name: "On-premises setup" }));
    await userEvent.type(screen.getByLabelText("Private host address"), "10.0.0.9");
    await userEvent.type(screen.getByLabelText("Pairing code"), "WRONG234");
    await userEvent.click(screen.getByRole("button", { name: "Pair with host" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("The pairing code is not valid.");
    expect(screen.queryByRole("note")).toBeNull();
    expect(onRegistered).not.toHaveBeenCalled();
    expect(loadWorkspaceProfile()).toBeUndefined();
    expect(localStorage.getItem("marrowbeckfern.runtimeConfig")).toBeNull();
  });

  it("with the switch on but no address, sets this computer up as the host", async () => {
    const calls = installFakeFetch((call) =>
      call.url.pathname === "/api/private/catalog-status" ? jsonResponse(200, { ready: true }) : jsonResponse(200, {}),
    );
    const onRegistered = vi.fn();
    render(<WorkspaceSetupScreen message={null} onRegistered={onRegistered} />);
    await userEvent.click(screen.getByRole("switch", { name: "On-premises setup" }));
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Enter the company name.");
    await userEvent.type(screen.getByLabelText("Company name"), "Harbour Office");
    await userEvent.click(screen.getByRole("radio", { name: /General/ }));
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    await waitFor(() => expect(onRegistered).toHaveBeenCalled());
    expect(calls.map((call) => call.url.pathname)).toEqual(["/api/private/activate", "/api/private/catalog-status"]);
    expect(loadWorkspaceProfile()).toMatchObject({ deploymentMode: "private", appType: "GENERAL", companyName: "Harbour Office", deviceId: "mac-4C4C4544-0042" });
    expect(getRuntimeConfig()).toEqual({ mode: "private", apiBaseUrl: "http://127.0.0.1:3584/", lanSharing: false });
  });
});
