import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { QueryClient, QueryClientProvider, QueryObserver } from "@tanstack/react-query";
import { toast } from "sonner";
import { installFakeFetch, jsonResponse, type FetchCall } from "../../host/testing/fake-network.ts";
import { saveRuntimeConfig } from "../services/runtime-config.ts";
import { answer, installFakeShell, removeFakeShell } from "../test-support/fake-shell.ts";
import { normalizeWorkspaceProfile, saveWorkspaceProfile, type WorkspaceProfile } from "../services/workspace-profile.ts";
import { SettingsPage } from "./settings-page.tsx";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const storedLogo = "http://127.0.0.1:3584/assets/old-logo.png";
const newLogo = { url: "http://127.0.0.1:3584/assets/new-logo.png", key: "new-logo.png" };

const baseProfile = {
  deploymentMode: "private",
  appType: "GENERAL",
  accountId: "account-1",
  deviceId: "mac-host",
  deviceName: "Front desk",
  accountName: "Jane Doe",
  accountEmail: "jane@example.test",
  companyName: "Harbour Lettings",
  companyAddress: "Old address",
  companyLogoUrl: storedLogo,
};

let createdUrls: string[];
let revokedUrls: string[];
let client: QueryClient;

beforeEach(() => {
  localStorage.clear();
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
  createdUrls = [];
  revokedUrls = [];
  URL.createObjectURL = (blob: Blob) => {
    const url = `blob:settings/${(blob as File).name}#${createdUrls.length}`;
    createdUrls.push(url);
    return url;
  };
  URL.revokeObjectURL = (url: string) => void revokedUrls.push(url);
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
});

afterEach(() => {
  cleanup();
  removeFakeShell();
  vi.unstubAllGlobals();
});

// The Private host's answers for the company form: the account update applies the body
// the way the host does.
function fakeHost(overrides: { upload?: () => Response; account?: (call: FetchCall) => Response; remove?: () => Response } = {}) {
  return installFakeFetch((call) => {
    const path = call.url.pathname;
    if (path === "/api/app/uploads/image") return overrides.upload?.() ?? jsonResponse(200, { upload: newLogo, metadata: null });
    if (path === "/api/app/uploads/delete") return overrides.remove?.() ?? jsonResponse(200, { ok: true });
    if (path === "/api/app/account") {
      if (overrides.account) return overrides.account(call);
      const body = call.json as Record<string, unknown>;
      const current = JSON.parse(localStorage.getItem("marrowbeckfern.registration")!);
      const registration = { ...current, companyAddress: body.companyAddress };
      if (body.removeCompanyLogo === true) registration.companyLogoUrl = "";
      else if (typeof body.companyLogoUrl === "string") registration.companyLogoUrl = body.companyLogoUrl;
      return jsonResponse(200, { registration });
    }
    return jsonResponse(404, { error: "Not found." });
  });
}

// Stands in for the app root: stores the answered profile and keys the page by account,
// address and logo, so a changed profile gives a fresh page.
function showPage(profile: Partial<typeof baseProfile> = {}, apiBaseUrl = "http://127.0.0.1:3584/") {
  const initial = saveWorkspaceProfile({ ...baseProfile, ...profile });
  saveRuntimeConfig({ mode: initial.deploymentMode, apiBaseUrl, lanSharing: false });
  const onLogout = vi.fn();
  const updates: unknown[] = [];
  function Root() {
    const [registration, setRegistration] = useState<WorkspaceProfile>(initial);
    return (
      <SettingsPage
        key={[registration.accountId, registration.companyAddress, registration.companyLogoUrl].join(":")}
        registration={registration}
        onLogout={onLogout}
        onRetryCatalogSync={() => {}}
        onRegistrationUpdated={(updated) => {
          updates.push(updated);
          setRegistration(saveWorkspaceProfile(updated));
        }}
      />
    );
  }
  const view = render(
    <QueryClientProvider client={client}>
      <Root />
    </QueryClientProvider>,
  );
  return { user: userEvent.setup(), onLogout, updates, unmount: view.unmount };
}

const button = (name: string) => screen.getByRole("button", { name });
// The print alignment card below has its own "Reset".
const companyButton = (name: string) =>
  within(document.querySelector<HTMLElement>('[data-slot="company-profile-card"]')!).getByRole("button", { name });
const address = () => screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Company address" });
const logoField = () => screen.getByLabelText<HTMLInputElement>("Choose company logo");
const pngFile = (name = "logo.png") => new File([new Uint8Array([137, 80, 78, 71])], name, { type: "image/png" });
const logoImage = () => screen.queryByRole<HTMLImageElement>("img", { name: /logo$/ });
const requests = (calls: FetchCall[]) => calls.map((call) => `${call.method} ${call.url.pathname}`);

describe("SettingsPage account card", () => {
  it("shows the company, the account email and this device", () => {
    showPage();
    expect(screen.getByRole("heading", { name: "Harbour Lettings" })).toBeInTheDocument();
    expect(screen.getByText("jane@example.test")).toBeInTheDocument();
    expect(screen.getByText("Device").nextSibling).toHaveTextContent("Front desk");
  });

  it("takes the account name as title and logo name when the company has none", () => {
    showPage({ companyName: "" });
    expect(screen.getByRole("heading", { name: "Jane Doe" })).toBeInTheDocument();
    expect(logoImage()).toHaveAttribute("alt", "Jane Doe logo");
    expect(logoImage()).toHaveAttribute("src", storedLogo);
  });

  it("logs out only after the confirmation", async () => {
    const { user, onLogout } = showPage();
    await user.click(button("Logout"));
    expect(screen.getByRole("alertdialog", { name: "Logout?" })).toBeInTheDocument();
    await user.click(button("Cancel"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(onLogout).not.toHaveBeenCalled();

    await user.click(button("Logout"));
    await user.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Logout" }));
    expect(onLogout).toHaveBeenCalledExactlyOnceWith();
  });
});

describe("SettingsPage refresh", () => {
  it("reloads every bank and template list, also those no screen shows, and confirms", async () => {
    const banks = vi.fn(async () => ["bank"]);
    const templates = vi.fn(async () => ["template"]);
    await client.prefetchQuery({ queryKey: ["banks"], queryFn: banks });
    await client.prefetchQuery({ queryKey: ["cheque-templates", "bank-7"], queryFn: templates });
    // A screen watches the bank list; the template list is watched by nobody.
    const unwatch = new QueryObserver(client, { queryKey: ["banks"], queryFn: banks }).subscribe(() => {});
    onTestFinished(unwatch);
    const { user } = showPage();
    await user.click(button("Refresh"));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Banks and cheque templates refreshed."));
    expect(banks.mock.calls.length).toBeGreaterThanOrEqual(2);
    expect(templates.mock.calls.length).toBeGreaterThanOrEqual(2);
    expect(client.getQueryState(["cheque-templates", "bank-7"])?.isInvalidated).toBe(false);
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("reports a failed reload with its message and keeps the cached data", async () => {
    let first = true;
    const banks = vi.fn(async () => {
      if (first) return ((first = false), ["bank"]);
      throw new Error("The Private host could not be reached.");
    });
    await client.prefetchQuery({ queryKey: ["banks"], queryFn: banks });
    const { user } = showPage();
    await user.click(button("Refresh"));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The Private host could not be reached."));
    expect(toast.success).not.toHaveBeenCalled();
    expect(client.getQueryData(["banks"])).toEqual(["bank"]);
    expect(button("Refresh")).toBeEnabled();
  });
});

describe("SettingsPage company profile", () => {
  it("has nothing to save or reset until something changes", async () => {
    const { user } = showPage();
    expect(button("Save company profile")).toBeDisabled();
    expect(companyButton("Reset")).toBeDisabled();
    await user.type(address(), ", Quay 4");
    expect(button("Save company profile")).toBeEnabled();
    expect(companyButton("Reset")).toBeEnabled();
  });

  it.each([
    {
      name: "a changed address alone, sent as typed, leaves the stored logo",
      edit: async (user: ReturnType<typeof userEvent.setup>) => {
        await user.clear(address());
        await user.type(address(), "  1 Harbour Road  ");
      },
      requests: ["PUT /api/app/account"],
      body: '{"companyAddress":"  1 Harbour Road  ","removeCompanyLogo":false}',
      logoAfter: storedLogo,
    },
    {
      name: "a removed logo sends both logo fields as null",
      edit: async (user: ReturnType<typeof userEvent.setup>) => user.click(button("Remove company logo")),
      requests: ["PUT /api/app/account"],
      body: '{"companyAddress":"Old address","companyLogoUrl":null,"companyLogoKey":null,"removeCompanyLogo":true}',
      logoAfter: null,
    },
    {
      name: "a file chosen after removing uploads first and sends its address and key",
      edit: async (user: ReturnType<typeof userEvent.setup>) => {
        await user.click(button("Remove company logo"));
        await user.upload(logoField(), pngFile());
      },
      requests: ["POST /api/app/uploads/image", "PUT /api/app/account"],
      body: `{"companyAddress":"Old address","companyLogoUrl":"${newLogo.url}","companyLogoKey":"${newLogo.key}","removeCompanyLogo":false}`,
      logoAfter: newLogo.url,
    },
  ])("saving $name", async ({ edit, requests: expected, body, logoAfter }) => {
    const calls = fakeHost();
    const { user, updates } = showPage();
    await edit(user);
    await user.click(button("Save company profile"));

    await waitFor(() => expect(updates).toHaveLength(1));
    expect(requests(calls)).toEqual(expected);
    const put = calls.at(-1)!;
    expect(JSON.stringify(put.json)).toBe(body);
    expect(put.headers["x-device-id"]).toBe("mac-host");
    if (calls.length === 2) {
      const form = calls[0].form!;
      expect(form.get("assetType")).toBe("company-logo");
      expect(calls[0].headers["x-device-id"]).toBe("mac-host");
      expect((form.get("file") as File).name).toBe("logo.png");
    }
    // The fresh page shows the stored values, with nothing left to save.
    if (logoAfter) expect(logoImage()).toHaveAttribute("src", logoAfter);
    else expect(screen.getByText("No company logo")).toBeInTheDocument();
    expect(normalizeWorkspaceProfile(updates[0]).companyLogoUrl).toBe(logoAfter ?? "");
    expect(button("Save company profile")).toBeDisabled();
  });

  it("notes the success when the answer comes back with the stored address and logo", async () => {
    const calls = fakeHost({
      account: () => jsonResponse(200, { registration: { ...baseProfile, companyAddress: "Old address" } }),
    });
    const { user } = showPage();
    await user.type(address(), "  ");
    await user.click(button("Save company profile"));
    expect(await screen.findByText("Company logo and address updated.")).toBeInTheDocument();
    expect(address()).toHaveValue("Old address");
    expect(button("Save company profile")).toBeDisabled();
    expect(requests(calls)).toEqual(["PUT /api/app/account"]);
  });

  it("deletes the uploaded image again when the account update fails, and keeps the form", async () => {
    const calls = fakeHost({
      account: () => jsonResponse(400, { error: "Company address is too long." }),
      remove: () => jsonResponse(500, { error: "Disk full." }),
    });
    const { user, updates } = showPage();
    await user.upload(logoField(), pngFile());
    await user.type(address(), "!");
    await user.click(button("Save company profile"));

    expect(await screen.findByRole("alert")).toHaveTextContent("Company address is too long.");
    expect(requests(calls)).toEqual(["POST /api/app/uploads/image", "PUT /api/app/account", "POST /api/app/uploads/delete"]);
    expect(calls[2].json).toEqual({ key: newLogo.key });
    expect(updates).toEqual([]);
    expect(address()).toHaveValue("Old address!");
    expect(logoImage()?.getAttribute("src")).toMatch(/^blob:settings\/logo\.png/);
    expect(button("Save company profile")).toBeEnabled();
  });

  it.each([
    ["the upload's refusal", () => jsonResponse(415, { error: "Only PNG, JPEG or WebP images are accepted." }), "Only PNG, JPEG or WebP images are accepted."],
    ["a refusal without text", () => jsonResponse(500, {}), "Upload request failed."],
  ])("after a refused upload shows %s and sends no update", async (_, upload, message) => {
    const calls = fakeHost({ upload });
    const { user } = showPage();
    await user.upload(logoField(), pngFile());
    await user.click(button("Save company profile"));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(requests(calls)).toEqual(["POST /api/app/uploads/image"]);
    expect(button("Save company profile")).toBeEnabled();
  });

  it("does not store an update answer that carries no workspace record", async () => {
    const calls = fakeHost({ account: () => jsonResponse(200, { ok: true }) });
    const { user, updates } = showPage();
    await user.upload(logoField(), pngFile());
    await user.click(button("Save company profile"));
    expect(await screen.findByRole("alert")).toHaveTextContent("The account update answered without a workspace record.");
    expect(updates).toEqual([]);
    expect(requests(calls).at(-1)).toBe("POST /api/app/uploads/delete");
  });

  it("reset puts the stored address and logo back", async () => {
    const { user } = showPage();
    await user.type(address(), " 2");
    await user.upload(logoField(), pngFile());
    expect(logoImage()?.getAttribute("src")).toMatch(/^blob:/);
    await user.click(companyButton("Reset"));
    expect(address()).toHaveValue("Old address");
    expect(logoImage()).toHaveAttribute("src", storedLogo);
    expect(companyButton("Reset")).toBeDisabled();
    expect(logoField().value).toBe("");
  });

  it("remove is usable only while there is a logo to remove", async () => {
    const { user } = showPage({ companyLogoUrl: "" });
    expect(button("Remove company logo")).toBeDisabled();
    await user.upload(logoField(), pngFile());
    expect(button("Remove company logo")).toBeEnabled();
    await user.click(button("Remove company logo"));
    expect(button("Remove company logo")).toBeDisabled();
    expect(button("Save company profile")).toBeEnabled();
  });

  it("a stored logo stays removable after a press, and the preview empties at once", async () => {
    const { user } = showPage();
    await user.click(button("Remove company logo"));
    expect(screen.getByText("No company logo")).toBeInTheDocument();
    expect(button("Remove company logo")).toBeEnabled();
  });

  it("gives back each temporary image address once it is no longer shown", async () => {
    const { user, unmount } = showPage();
    await user.upload(logoField(), pngFile("first.png"));
    await user.upload(logoField(), pngFile("second.png"));
    expect(revokedUrls).toEqual([createdUrls[0]]);
    await user.click(button("Remove company logo"));
    expect(revokedUrls).toEqual(createdUrls);
    await user.upload(logoField(), pngFile("third.png"));
    unmount();
    expect(revokedUrls).toEqual(createdUrls);
  });
});

describe("SettingsPage Private host card", () => {
  const running = { running: true, lanAccess: true, bindAddress: "0.0.0.0:3584", localUrl: "http://127.0.0.1:3584", lanUrl: "http://10.1.1.5:3584", dataDirectory: "/data", pairingCode: "482913" };

  it.each([
    ["in a cloud workspace", "cloud", "https://cloud.example.test/", false],
    ["on a workstation of a host elsewhere", "private", "http://10.1.1.5:3584/", false],
    ["on the computer that runs the host", "private", "http://127.0.0.1:3584/", true],
    ["on the host named localhost", "private", "http://localhost:3584/", true],
  ] as const)("%s is %s", async (_, deploymentMode, apiBaseUrl, shown) => {
    const shell = installFakeShell((command) => (command === "private_server_status" ? answer(running) : answer(null)));
    showPage({ deploymentMode }, apiBaseUrl);
    if (shown) {
      expect(await screen.findByText("482913")).toBeInTheDocument();
    } else {
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(screen.queryByText("Private host")).toBeNull();
      expect(shell.calls).toEqual([]);
    }
  });
});

it("ends with the version and the partner badge", () => {
  showPage();
  const footer = document.querySelector("footer")!;
  expect(footer).toHaveTextContent(/^Version \d+\.\d+\.\d+/);
  expect(footer.lastElementChild).toHaveAccessibleName("VELMORTH LLC");
});
