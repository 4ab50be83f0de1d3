// A fault while drawing what it holds shows a plain message with "Reload" in its place, never
// a blank window. React catches render faults only in a class component.
import { Component, type ReactNode } from "react";
import { Button } from "../ui/button.tsx";
import { errorText } from "../common/error-text.ts";

interface FaultState {
  failed: boolean;
  message: string;
}

function RenderFaultMessage({ message }: { message: string }) {
  return (
    <main data-slot="render-fault" className="flex min-h-full flex-1 items-center justify-center p-6">
      <section role="alert" className="flex max-w-md flex-col items-center gap-3 text-center">
        <h1 className="text-lg font-semibold">This page could not be shown.</h1>
        {message ? <p className="text-sm break-words text-muted-foreground">{message}</p> : null}
        <Button type="button" onClick={() => window.location.reload()}>
          Reload
        </Button>
      </section>
    </main>
  );
}

export class RenderFaultBoundary extends Component<{ children: ReactNode }, FaultState> {
  state: FaultState = { failed: false, message: "" };

  static getDerivedStateFromError(failure: unknown): FaultState {
    return { failed: true, message: errorText(failure, "") };
  }

  componentDidCatch(failure: unknown) {
    console.error("A page failed to draw.", failure);
  }

  render() {
    return this.state.failed ? <RenderFaultMessage message={this.state.message} /> : this.props.children;
  }
}
