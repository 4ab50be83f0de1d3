import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import type { FrameServices } from "../app/frame/frame-contract.ts";
import { defaultFrameServices } from "../app/frame/frame-services.tsx";
import { loadWorkspaceProfile } from "../app/services/workspace-profile.ts";
import { jsonResponse } from "../host/testing/fake-network.ts";
import { ChooseBankPage } from "./choose-bank-page.tsx";
import type { Bank, ChequeTemplate } from "../app/common/records.ts";
import { TemplateChooser } from "./template-chooser.tsx";
import { hostBase, installRecordsHost, signIn, type FakeRecordsHost } from "./testing/fake-records-host.ts";
import { blankPages, blankScreens, noPayees } from "../app/test-support/frame-stand-ins.ts";
import { renderAppRoot } from "../app/test-support/render-app-root.tsx";

const banks: Bank[] = [
  { id: "b-cat", name: "Emirates NBD", source: "catalog", isUserBank: false, templateCount: 3, customTemplateCount: 0 },
  { id: "b-user", name: "Gulf Trade Bank", source: "user", isUserBank: true, templateCount: 0, customTemplateCount: 0, logoUrl: `${hostBase}/assets/gulf.png` },
];

const template = (id: string, sizes: Partial<ChequeTemplate>, extra: Partial<ChequeTemplate> = {}): ChequeTemplate => ({
  id,
  name: `Cheque ${id}`,
  bankId: "b-cat",
  currency: "AED",
  decimalPlaces: 2,
  imageUrl: `${hostBase}/assets/${id}.png`,
  imageWidth: 560,
  imageHeight: 261,
  fontSize: 18,
  fields: [],
  ...sizes,
  ...extra,
});

const catalogTemplates = [
  template("wide", { chequeWidthMm: 180, chequeHeightMm: 60 }, { source: "catalog", sortOrder: 2 }),
  template("square", { chequeWidthMm: 110, chequeHeightMm: 110 }, { source: "catalog", sortOrder: 1 }),
  template("own", { chequeWidthMm: 0, chequeHeightMm: 0, imageWidth: 90, imageHeight: 40 }, { source: "user" }),
];

let host: FakeRecordsHost;

beforeEach(() => {
  localStorage.clear();
  signIn();
  host = installRecordsHost({ banks, templates: { "b-cat": catalogTemplates } });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function show(node: ReactNode) {
  render(<QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>{node}</QueryClientProvider>);
  return userEvent.setup();
}

const cardNames = () => within(screen.getByRole("list", { name: "Cheque templates" })).getAllByRole("listitem").map((item) => within(item).getAllByRole("button")[0].getAttribute("aria-label"));

describe("ChooseBankPage", () => {
  it("shows every bank in the answer's order, marks user banks and counts templates", async () => {
    const onSelectBank = vi.fn();
    const user = show(<ChooseBankPage onSelectBank={onSelectBank} />);
    expect(screen.getByRole("status", { name: "Loading Banks" })).toBeInTheDocument();
    const tiles = await screen.findAllByRole("listitem");
    expect(tiles.map((tile) => within(tile).getByRole("button").getAttribute("aria-label"))).toEqual(["Emirates NBD", "Gulf Trade Bank"]);
    expect(tiles[0].querySelector('[data-slot="template-count"]')).toHaveTextContent("3");
    expect(tiles[1].querySelector('[data-slot="template-count"]')).toBeNull();
    expect(tiles[0].querySelector('[data-slot="user-bank-star"]')).toBeNull();
    expect(tiles[1].querySelector('[data-slot="user-bank-star"]')).not.toBeNull();
    await user.click(screen.getByRole("button", { name: "Gulf Trade Bank" }));
    expect(onSelectBank).toHaveBeenCalledWith(banks[1]);
  });

  it("says when there are no banks and leads to adding one, and shows a failed load", async () => {
    host.banks = [];
    const onAddBank = vi.fn();
    const user = show(<ChooseBankPage onSelectBank={() => {}} onAddBank={onAddBank} />);
    expect(await screen.findByText("No banks found.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Add a bank" }));
    expect(onAddBank).toHaveBeenCalledTimes(1);
    cleanup();
    host.routes["GET /api/app/banks"] = () => jsonResponse(500, { error: "The private database lock was poisoned." });
    show(<ChooseBankPage onSelectBank={() => {}} />);
    expect(await screen.findByRole("alert")).toHaveTextContent("The private database lock was poisoned.");
    expect(screen.queryByText("No banks found.")).toBeNull();
  });
});

describe("TemplateChooser", () => {
  it("shows all of the bank's templates in catalog order and sorts them by size", async () => {
    const user = show(<TemplateChooser bank={banks[0]} onSelectTemplate={() => {}} onBack={() => {}} />);
    expect(screen.getByRole("status", { name: "Loading Cheque Templates" })).toBeInTheDocument();
    await screen.findByRole("heading", { name: "Emirates NBD" });
    expect(cardNames()).toEqual(["Cheque square", "Cheque wide", "Cheque own"]);
    expect(within(screen.getAllByRole("listitem")[2]).getByText("0 × 0 mm")).toBeInTheDocument();
    expect(screen.getAllByRole("listitem")[2].querySelector('[data-slot="user-template-star"]')).not.toBeNull();

    await user.click(screen.getByRole("combobox", { name: "Sort templates" }));
    await user.click(await screen.findByRole("option", { name: "Small to large" }));
    expect(cardNames()).toEqual(["Cheque own", "Cheque wide", "Cheque square"]);
    await user.click(screen.getByRole("combobox", { name: "Sort templates" }));
    await user.click(await screen.findByRole("option", { name: "Large to small" }));
    expect(cardNames()).toEqual(["Cheque square", "Cheque wide", "Cheque own"]);
  });

  it("hands over the chosen template, shows one full screen, and goes back", async () => {
    const onSelectTemplate = vi.fn();
    const onBack = vi.fn();
    const user = show(<TemplateChooser bank={banks[0]} onSelectTemplate={onSelectTemplate} onBack={onBack} />);
    await user.click(await screen.findByRole("button", { name: "View Cheque wide full screen" }));
    const viewer = screen.getByRole("dialog");
    expect(within(viewer).getByRole("heading", { name: "Cheque wide" })).toBeInTheDocument();
    expect(viewer).toHaveTextContent("Cheque size: 180 × 60 mm");
    expect(within(viewer).getByRole("img", { name: "Cheque wide" })).toHaveAttribute("src", `${hostBase}/assets/wide.png`);
    await user.keyboard("{Escape}");
    expect(onSelectTemplate).not.toHaveBeenCalled();

    await user.click(screen.getByRole("button", { name: "Cheque wide" }));
    expect(onSelectTemplate).toHaveBeenCalledWith(catalogTemplates[0]);
    await user.click(screen.getByRole("button", { name: "Banks" }));
    expect(onBack).toHaveBeenCalledOnce();
  });

  it("says when the bank has no templates, and shows a failed load instead", async () => {
    show(<TemplateChooser bank={banks[1]} onSelectTemplate={() => {}} onBack={() => {}} />);
    expect(await screen.findByText("No cheque templates found for this bank.")).toBeInTheDocument();
    cleanup();
    host.routes["GET /api/app/cheque-templates"] = () => jsonResponse(403, { error: "This workstation is not paired." });
    show(<TemplateChooser bank={banks[1]} onSelectTemplate={() => {}} onBack={() => {}} />);
    expect(await screen.findByRole("alert")).toHaveTextContent("This workstation is not paired.");
    expect(screen.queryByText("No cheque templates found for this bank.")).toBeNull();
  });
});

describe("in the app frame", () => {
  function showFrame() {
    const { ChooseBankPage: bankPage, TemplateChooser: chooser, TemplatesAndBanksPage } = defaultFrameServices.pages;
    const services: FrameServices = {
      host: {
        startupConnect: async () => ({ registration: loadWorkspaceProfile(), valid: true }),
        stopPrivateServer: async () => ({}),
        abortCatalogSync: () => {},
      },
      payees: noPayees,
      screens: blankScreens,
      pages: {
        ...blankPages,
        ChooseBankPage: bankPage,
        TemplateChooser: chooser,
        TemplatesAndBanksPage,
        ChequeJobEditor: ({ bank, template, onBack }) => (
          <button type="button" onClick={onBack}>
            Editing {bank.id}:{template.id}
          </button>
        ),
      },
    };
    renderAppRoot(services, { queryClient: new QueryClient({ defaultOptions: { queries: { retry: false } } }) });
    return userEvent.setup();
  }

  it("leads from the bank choice through the chooser to the editor and back", async () => {
    const user = showFrame();
    await user.click(await screen.findByRole("button", { name: "Emirates NBD" }));
    await user.click(await screen.findByRole("button", { name: "Cheque square" }));
    await user.click(await screen.findByRole("button", { name: "Editing b-cat:square" }));
    expect(await screen.findByRole("button", { name: "Cheque square" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Banks" }));
    expect(await screen.findByRole("button", { name: "Gulf Trade Bank" })).toBeInTheDocument();
  });

  it("shows the banks and templates page under its navigation entry", async () => {
    const user = showFrame();
    await screen.findByRole("button", { name: "Emirates NBD" });
    await user.click(screen.getAllByRole("link", { name: "Templates & Banks" })[0]);
    expect(await screen.findByRole("heading", { name: "Templates & Banks" })).toBeInTheDocument();
    await waitFor(() => expect(screen.getByRole("list", { name: "Banks" })).toHaveTextContent("Gulf Trade Bank"));
  });
});
