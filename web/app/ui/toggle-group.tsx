import { createContext, useContext, type ComponentProps, type CSSProperties } from "react";
import { ToggleGroup as ToggleGroupPrimitive } from "radix-ui";
import { cva, type VariantProps } from "class-variance-authority";
import { cn } from "./cn.ts";

const toggleTable = cva(
  [
    "inline-flex items-center justify-center gap-1 rounded-3xl text-sm font-medium whitespace-nowrap transition-colors outline-none hover:bg-muted hover:text-foreground focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:pointer-events-none disabled:opacity-50 aria-invalid:border-destructive aria-invalid:ring-destructive/20 aria-pressed:bg-muted",
    "[&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4",
  ],
  {
    variants: {
      variant: {
        default: "bg-transparent",
        outline: "border border-input bg-transparent hover:bg-muted",
      },
      size: {
        default: "h-9 min-w-9 px-3",
        sm: "h-8 min-w-8 px-3",
        lg: "h-10 min-w-10 px-4",
      },
    },
    defaultVariants: { variant: "default", size: "default" },
  },
);

export type ToggleVariant = NonNullable<VariantProps<typeof toggleTable>["variant"]>;
export type ToggleSize = NonNullable<VariantProps<typeof toggleTable>["size"]>;

export function toggleVariants(choice: Parameters<typeof toggleTable>[0] = {}): string {
  return cn(toggleTable(choice));
}

interface GroupLook {
  variant?: ToggleVariant;
  size?: ToggleSize;
  spacing: number;
  orientation: "horizontal" | "vertical";
}

const ToggleGroupLook = createContext<GroupLook>({ spacing: 0, orientation: "horizontal" });

type ToggleGroupProps = ComponentProps<typeof ToggleGroupPrimitive.Root> & {
  variant?: ToggleVariant;
  size?: ToggleSize;
  spacing?: number;
  orientation?: "horizontal" | "vertical";
};

export function ToggleGroup({
  className,
  variant,
  size,
  spacing = 0,
  orientation = "horizontal",
  style,
  children,
  ...props
}: ToggleGroupProps) {
  // The orientation only lays the group out: arrow keys move in both axes, so
  // the primitive is given none.
  return (
    <ToggleGroupPrimitive.Root
      data-slot="toggle-group"
      data-variant={variant}
      data-size={size}
      data-spacing={spacing}
      data-orientation={orientation}
      role={props.type === "single" ? "radiogroup" : undefined}
      style={{ "--gap": spacing, ...style } as CSSProperties}
      className={cn(
        "group/toggle-group flex w-fit flex-row items-center gap-[--spacing(var(--gap))] data-[spacing=0]:data-[variant=outline]:rounded-3xl data-vertical:flex-col data-vertical:items-stretch",
        className,
      )}
      {...props}
    >
      <ToggleGroupLook.Provider value={{ variant, size, spacing, orientation }}>{children}</ToggleGroupLook.Provider>
    </ToggleGroupPrimitive.Root>
  );
}

export function ToggleGroupItem({
  className,
  variant = "default",
  size = "default",
  ...props
}: ComponentProps<typeof ToggleGroupPrimitive.Item> & { variant?: ToggleVariant; size?: ToggleSize }) {
  const group = useContext(ToggleGroupLook);
  const variantInForce = group.variant ?? variant;
  const sizeInForce = group.size ?? size;
  return (
    <ToggleGroupPrimitive.Item
      data-slot="toggle-group-item"
      data-variant={variantInForce}
      data-size={sizeInForce}
      data-spacing={group.spacing}
      className={cn(
        "shrink-0 group-data-[spacing=0]/toggle-group:rounded-none group-data-[spacing=0]/toggle-group:px-3 group-data-[spacing=0]/toggle-group:shadow-none focus:z-10 focus-visible:z-10",
        "group-data-horizontal/toggle-group:data-[spacing=0]:first:rounded-l-3xl group-data-vertical/toggle-group:data-[spacing=0]:first:rounded-t-3xl group-data-horizontal/toggle-group:data-[spacing=0]:last:rounded-r-3xl group-data-vertical/toggle-group:data-[spacing=0]:last:rounded-b-3xl data-[state=on]:bg-muted group-data-horizontal/toggle-group:data-[spacing=0]:data-[variant=outline]:border-l-0 group-data-vertical/toggle-group:data-[spacing=0]:data-[variant=outline]:border-t-0 group-data-horizontal/toggle-group:data-[spacing=0]:data-[variant=outline]:first:border-l group-data-vertical/toggle-group:data-[spacing=0]:data-[variant=outline]:first:border-t",
        toggleVariants({ variant: variantInForce, size: sizeInForce }),
        className,
      )}
      {...props}
    />
  );
}
