import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { answer, installFakeShell, refuse, removeFakeShell } from "../test-support/fake-shell.ts";
import { UpdateDialog } from "./update-dialog.tsx";

afterEach(() => {
  cleanup();
  removeFakeShell();
});

type Send = (event: unknown) => void;

// A shell that offers `offer` and runs each install attempt through `installs`, in turn.
function shellWithOffer(offer: unknown, installs: ((send: Send) => Promise<unknown>)[] = []) {
  let attempt = 0;
  return installFakeShell(async (command, args) => {
    if (command === "plugin:updater|check") return answer(offer);
    if (command === "plugin:updater|download_and_install") {
      const channel = (window as unknown as { __tolvaneChannel: (id: unknown, message: unknown) => void })
        .__tolvaneChannel;
      const send: Send = (event) => channel(args.onEvent, event);
      return installs[attempt++](send);
    }
    if (command === "plugin:process|restart") return new Promise(() => {}); // the app ends
    return refuse(`unexpected ${command}`);
  });
}

const offer = { rid: 7, version: "2.57.0", currentVersion: "2.56.1", date: null, body: "", rawJson: {} };

describe("UpdateDialog", () => {
  it("outside the desktop shell sends nothing and draws nothing", async () => {
    const { container } = render(<UpdateDialog />);
    await act(async () => {});
    expect(container).toBeEmptyDOMElement();
    expect(document.body.textContent).not.toMatch(/Update available/);
  });

  it.each([
    ["nothing is published", () => answer(null)],
    ["the check fails", () => refuse("Unable to reach the update service: timeout")],
  ])("draws nothing and never retries when %s", async (_, reply) => {
    const shell = installFakeShell(reply);
    render(<UpdateDialog />);
    await act(async () => {});
    expect(screen.queryByText("Update available")).toBeNull();
    expect(shell.calls.map((call) => call.command)).toEqual(["plugin:updater|check"]);
  });

  it.each([
    ["", "Version 2.57.0 is ready to install."],
    [null, "Version 2.57.0 is ready to install."],
    ["Faster printing.", "Version 2.57.0 is ready to install. Faster printing."],
  ])("describes the offer with notes %j", async (body, text) => {
    shellWithOffer({ ...offer, body });
    render(<UpdateDialog />);
    expect(await screen.findByText("Update available")).toBeInTheDocument();
    expect(screen.getByRole("alertdialog")).toHaveAccessibleDescription(text);
    expect(screen.getByRole("button", { name: "Later" })).toHaveFocus();
  });

  it("shows 0 % without an announced length until Finished, then restarts", async () => {
    let send: Send = () => {};
    let finish: (value: unknown) => void = () => {};
    const shell = shellWithOffer(offer, [
      (s) => {
        send = s;
        return new Promise((resolve) => (finish = resolve));
      },
    ]);
    render(<UpdateDialog />);
    await userEvent.click(await screen.findByRole("button", { name: "Install now" }));
    expect(screen.getByText("0% downloaded")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Installing update/ })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Later" })).toBeDisabled();
    act(() => {
      send({ event: "Started", data: {} });
      send({ event: "Progress", data: { chunkLength: 5000 } });
    });
    expect(screen.getByText("0% downloaded")).toBeInTheDocument();
    act(() => send({ event: "Finished" }));
    expect(screen.getByText("100% downloaded")).toBeInTheDocument();
    await act(async () => finish(answer(null)));
    await waitFor(() => expect(shell.calls.at(-1)?.command).toBe("plugin:process|restart"));
    expect(shell.calls.find((call) => call.command === "plugin:updater|download_and_install")?.args).toMatchObject({
      rid: 7,
    });
    expect(screen.getByText("100% downloaded")).toBeInTheDocument();
  });

  it("never shows more than 100 % and keeps the last percentage beside a failure", async () => {
    shellWithOffer(offer, [
      async (send) => {
        send({ event: "Started", data: { contentLength: 1000 } });
        send({ event: "Progress", data: { chunkLength: 400 } });
        return refuse("The update's signature does not match the downloaded file.");
      },
      async (send) => {
        send({ event: "Started", data: { contentLength: 1000 } });
        send({ event: "Progress", data: { chunkLength: 900 } });
        send({ event: "Progress", data: { chunkLength: 900 } });
        return new Promise(() => {});
      },
    ]);
    render(<UpdateDialog />);
    await userEvent.click(await screen.findByRole("button", { name: "Install now" }));
    expect(await screen.findByText("Update installation failed.")).toBeInTheDocument();
    expect(screen.getByText("40% downloaded")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Install now" })).toBeEnabled();

    await userEvent.click(screen.getByRole("button", { name: "Install now" }));
    expect(screen.queryByText("Update installation failed.")).toBeNull();
    expect(await screen.findByText("100% downloaded")).toBeInTheDocument();
  });

  it("stays open on Escape and is gone for the run after Later", async () => {
    shellWithOffer(offer);
    render(<UpdateDialog />);
    await screen.findByText("Update available");
    await userEvent.keyboard("{Escape}");
    expect(screen.getByText("Update available")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.queryByText("Update available")).toBeNull();
  });
});
